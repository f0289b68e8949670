#!/usr/bin/env bash
# The shell blocks of README.md and docs/*.md run as written, on this machine: every block is
# either run here (its fixed ports, folders and build paths replaced by this test's own) or named
# below with the test that covers it. A block this test does not know fails it, so a new command in
# the documents gets a check.
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
source "$(dirname "$0")/lib/board_session.sh"
e2e_require_board Xvfb xdotool
e2e_require_mars
e2e_begin_session
# The servers the documents' blocks start outlive the shells that started them: stopped here too.
stop_servers() {
    local p
    for p in "$port" "${cluster_ports[@]}"; do
        [ -n "$p" ] && redis-cli -p "$p" shutdown nosave >/dev/null 2>&1 || true
    done
    e2e_end_session
}
port=""
cluster_ports=()
trap stop_servers EXIT
source_dir=${WB_SOURCE_DIR:?}
lib="$(cd "$(dirname "$0")" && pwd)/lib"
unset WB_BOARD TAVRIN_MARS_LIBRARY

# A loopback port that is free, and whose cluster bus port (10000 above) is free too. Both lie
# below the kernel's ephemeral ports (32768 on), which other tests' servers and clients take.
free_cluster_port() {
    python3 - <<'PY'
import random, socket
for _ in range(200):
    p = random.randint(11000, 22700)
    try:
        for q in (p, p + 10000):
            s = socket.socket(); s.bind(("127.0.0.1", q)); s.close()
        print(p); break
    except OSError:
        pass
PY
}
port=$(free_cluster_port)
[ -n "$port" ] || fail "no free port"
while [ ${#cluster_ports[@]} -lt 6 ]; do
    p=$(free_cluster_port)
    [ -n "$p" ] || fail "no free port"
    [[ " $port ${cluster_ports[*]} " == *" $p "* ]] || cluster_ports+=("$p")
done

# The block's text with this test's ports, folders and build in place of the documents' own.
localise() {
    local text=$1 i
    text=${text//6390/$port}
    text=${text//build-rel/@BUILD@}
    text=${text//.\/build\//@BUILD@/}
    text=${text//@BUILD@/$build}
    text=${text//\/tmp\/wb-/$work/wb-}
    text=${text//\~\/.local/$work/home/.local}
    for i in 0 1 2 3 4 5; do text=${text//700$i/${cluster_ports[$i]}}; done
    printf '%s\n' "$text"
}

# Every ```sh block of a document, each ended by a NUL.
blocks_of() {
    awk '/^```sh$/ {inside=1; block=""; next}
         /^```$/ && inside {inside=0; printf "%s%c", block, 0; next}
         inside {block = block $0 "\n"}' "$1"
}

# The session on the server at PORT has COUNT members.
members_are() {  # port count
    [ "$(redis-cli -p "$1" hlen 'wb:{local}:members' 2>/dev/null)" = "$2" ]
}
board_windows_are() {  # count
    [ "$(xdotool search --onlyvisible --class whiteboard-board 2>/dev/null | wc -l)" -ge "$1" ]
}
replicas_are() {  # count port
    [ "$(redis-cli -p "$2" cluster nodes 2>/dev/null | grep -c slave)" = "$1" ]
}
cluster_ok() {  # port
    redis-cli -p "$1" cluster info 2>/dev/null | grep -q 'cluster_state:ok'
}
# The server on PORT stopped (it no longer answers), within SECONDS.
await_gone() {  # port seconds what
    e2e_wait_gone "$2" "$3 (port $1)" redis-cli -p "$1" ping
}

e2e_open_display 1920x1080x24
mkdir -p "$work/home"

# README: the two commands. `./test` is what CI runs (.ci/run); `./run` installs, builds, then
# starts the host tool as below, which is run here with a home of its own.
run_the_host_tool() {
    local line log="$work/run.log"
    line=$(grep '^exec ' "$source_dir/run")
    [ "$line" = 'exec ./build/tools/host/wbhost --board ./build/src/whiteboard-board --local-session "$@"' ] ||
        fail "./run starts something else now: $line"
    HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" \
        "$build/tools/host/wbhost" --board "$build/src/whiteboard-board" --local-session 2>"$log" &
    local host=$!
    pids+=($host)
    e2e_wait_line -p "$host" 60 "$log" '^wbhost: session server 127.0.0.1:[0-9]*,'
    local server
    server=$(sed -n 's/^wbhost: session server 127.0.0.1:\([0-9]*\),.*/\1/p' "$log" | head -1)
    e2e_wait -p "$host" -l "$log" 60 "./run's board as a member of the local session" members_are "$server" 1
    [ -f "$work/home/.local/share/wbhost/local-session/appendonly.aof" ] ||
        [ -d "$work/home/.local/share/wbhost/local-session/appendonlydir" ] ||
        fail "the local session keeps no append-only file in ~/.local/share/wbhost/local-session"
    kill "$host"
    e2e_wait_exit "$host" 60 "./run's host tool" "$log"
    await_gone "$server" 30 "the session server of the closed host tool"
    echo "ok: ./run's host tool, its local session and its end"
}

# README: two boards on one machine, then closing them, both blocks in one shell as a user would
# type them (the closing block names the jobs of the first).
share_a_session() {
    local start=$1 close=$2
    {
        echo 'set -e'
        # Whatever ends this shell early ends what it started, as closing the terminal would.
        echo "trap 'kill \$(jobs -p) 2>/dev/null || true' EXIT"
        echo "trap 'exit 1' TERM INT"
        localise "$start"
        echo "source '$lib/e2e_lib.sh'"
        declare -f members_are board_windows_are
        echo "e2e_wait -l $work/wb-a.log -l $work/wb-b.log 90 'both boards as members of the session' members_are $port 2"
        echo "e2e_wait -l $work/wb-a.log -l $work/wb-b.log 60 'the windows of both boards' board_windows_are 2"
        echo "xdotool search --onlyvisible --class whiteboard-board | wc -l >$work/boards"
        localise "$close"
        echo 'wait'
    } >"$work/share.sh"
    (cd "$source_dir" && timeout 150 bash "$work/share.sh" >"$work/share.out" 2>&1) ||
        { cat "$work/share.out"; tail -20 "$work"/wb-a.log "$work"/wb-b.log 2>/dev/null || true; fail "the sharing recipe"; }
    [ "$(cat "$work/boards")" -ge 2 ] || fail "the sharing recipe showed $(cat "$work/boards") board window(s)"
    await_gone "$port" 30 "the recipe's server"
    [ -z "$(xdotool search --onlyvisible --class whiteboard-board 2>/dev/null)" ] || fail "a board is still open"
    echo "ok: two boards shared a session and closed"
}

# README: installing into a folder, stripped, then the installed host tool.
install_stripped() {
    local block=$1 first second
    first=$(localise "$block" | sed -n 1p)
    second=$(localise "$block" | sed -n 2p)
    (cd "$source_dir" && eval "$first") >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "$first"; }
    local program
    for program in "$work/home/.local/bin/wbhost" "$work/home/.local/bin/whiteboard-board" \
        "$work/home/.local/lib/whiteboard/libTavrinMars.so"; do
        [ -f "$program" ] || fail "not installed: $program"
        ! readelf -S "$program" | grep -q '\.symtab' || fail "not stripped: $program"
    done
    [ "${second%% *}" = "$work/home/.local/bin/wbhost" ] || fail "the README starts another program: $second"
    "$work/home/.local/bin/wbhost" --version | grep -q '^wbhost ' || fail "the installed host tool does not run"
    echo "ok: installed stripped"
}

# docs/operations.md: a standalone server, and a cluster of six nodes, each then stopped as written.
standalone_server() {
    (cd "$work" && eval "$(localise "$1")") >"$work/standalone.out" 2>&1
    e2e_wait_redis "$port" 30 "$work/standalone.out"
    [ -d "$work/wb-redis" ] || fail "the standalone server's folder is missing"
    redis-cli -p "$port" shutdown >/dev/null 2>&1 || true
    await_gone "$port" 30 "the standalone server"
    echo "ok: the standalone server"
}
cluster() {
    local text p
    text=$(localise "$1")
    text=${text//\/tmp\/wb-cluster/$work/wb-cluster}
    (cd "$work" && timeout 120 bash -c "$text") >"$work/cluster.out" 2>&1 || {
        cat "$work/cluster.out"
        for p in "${cluster_ports[@]}"; do echo "--- node $p"; tail -n 5 "$work/wb-cluster/$p/log" 2>&1; done
        fail "the cluster recipe"
    }
    e2e_wait -l "$work/cluster.out" 60 "the recipe's cluster" cluster_ok "${cluster_ports[0]}"
    # The nodes learn the replicas' roles by gossip, which may come after the state is ok.
    e2e_wait -l "$work/cluster.out" 60 "three replicas in the recipe's cluster" replicas_are 3 "${cluster_ports[0]}"
    grep -q 'for p in 7000 7001 7002 7003 7004 7005; do redis-cli -p $p shutdown nosave; done' \
        "$source_dir/docs/operations.md" || fail "docs/operations.md stops the cluster otherwise now"
    for p in "${cluster_ports[@]}"; do redis-cli -p "$p" shutdown nosave >/dev/null 2>&1 || true; done
    for p in "${cluster_ports[@]}"; do await_gone "$p" 30 "cluster node $p"; done
    echo "ok: the cluster"
}

# docs/operations.md: records sent into a session with mars_peer, on a server of this test's own.
mars_peer_example() {
    local out="$work/mars_peer.out"
    redis-server --port "$port" --bind 127.0.0.1 --save '' --appendonly no >"$work/peer-redis.log" 2>&1 &
    pids+=($!)
    e2e_wait_redis "$port" 30 "$work/peer-redis.log"
    (cd "$source_dir" && timeout 30 bash -c "$(localise "$1")") >"$out" 2>&1 || { cat "$out"; fail "the mars_peer example"; }
    grep -q '^status 7$' "$out" && grep -q '^status 99$' "$out" || { cat "$out"; fail "mars_peer did not join and end"; }
    [ "$(redis-cli -p "$port" xlen 'wb:{demo}:log')" = 2 ] || fail "the mars_peer example did not store its 2 records"
    redis-cli -p "$port" shutdown nosave >/dev/null 2>&1 || true
    await_gone "$port" 30 "the mars_peer example's server"
    echo "ok: mars_peer sends records into a session"
}

readme_start=""
readme_close=""
seen=0
for document in "$source_dir/README.md" "$source_dir"/docs/*.md; do
    while IFS= read -r -d '' block; do
        seen=$((seen + 1))
        first=${block%%$'\n'*}
        case "$first" in
            "./run "*) run_the_host_tool ;;  # ./test: CI's own command (.ci/run)
            "redis-server --port 6390 --bind 127.0.0.1 --save '' >"*) readme_start=$block ;;
            "kill %3 %2") readme_close=$block ;;
            "sudo apt-get install -y dpkg-dev file")
                # The release build, its package and its installation: tests/e2e/install_xvfb.sh
                # packages the test build with the same rules and runs lintian on it; apt needs root.
                echo "covered by install_xvfb.sh: ${document##*/}: $first" ;;
            "cmake --install build-rel "*) install_stripped "$block" ;;
            "cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo")
                # The benchmarks: .ci/run runs `bench/run-short build` after `./test` built them.
                echo "covered by .ci/run: ${document##*/}: $first" ;;
            "./test"*)
                # CI's own steps, written out in docs/ci.md: .ci/run runs them as they stand.
                echo "covered by .ci/run: ${document##*/}: $first" ;;
            "mkdir -p /tmp/wb-redis") standalone_server "$block" ;;
            "for p in 7000 7001 7002 7003 7004 7005; do") cluster "$block" ;;
            "{ echo 'send status "*) mars_peer_example "$block" ;;
            *) fail "a shell block of ${document##*/} that no test covers: $first" ;;
        esac
    done < <(blocks_of "$document")
done
[ -n "$readme_start" ] && [ -n "$readme_close" ] || fail "the README's sharing recipe is missing"
share_a_session "$readme_start" "$readme_close"
[ "$seen" -ge 8 ] || fail "only $seen shell blocks found"
echo "PASS"

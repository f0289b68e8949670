#!/usr/bin/env bash
# Two board processes, each driven by the host tool's script mode, join one session on a Redis
# server this script starts on a free loopback port: both are told the session's data is in, the
# server cuts every link and both reconnect (lost status, then data again), and leaving ends with
# the shutdown callback.
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
build=${WB_BUILD_DIR:?}
host="$build/tools/host/wbhost"
board="$build/src/whiteboard-board"
[ -x "$host" ] && [ -x "$board" ] || { echo "wbhost or the board is not built"; exit 1; }
[ -f "$build/src/libTavrinMars.so" ] || { echo "the stand-in network library is not built"; exit 1; }
if ! command -v redis-server >/dev/null || ! command -v redis-cli >/dev/null; then
    echo "SKIP: redis-server is not installed"
    exit 0
fi
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
pids=()
cleanup() {
    exec 3>&- 4>&- 2>/dev/null || true
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

e2e_start_redis "$work" || exit 1

fail() {
    echo "FAIL: $*"
    for b in a b; do
        echo "--- host $b"; cat "$work/$b.out"
        echo "--- board $b (tail)"; tail -30 "$work/$b.log"
    done
    exit 1
}
await() {  # file pattern seconds
    for _ in $(seq $(($3 * 10))); do
        grep -q -- "$2" "$1" && return 0
        sleep 0.1
    done
    fail "no '$2' in $1 within $3 s"
}

mkfifo "$work/a.fifo" "$work/b.fifo"
"$host" --board "$board" --script - <"$work/a.fifo" >"$work/a.out" 2>"$work/a.log" &
pids+=($!)
a_pid=$!
exec 3>"$work/a.fifo"
"$host" --board "$board" --script - <"$work/b.fifo" >"$work/b.out" 2>"$work/b.log" &
pids+=($!)
b_pid=$!
exec 4>"$work/b.fifo"

join='"sessionId":"e2e-mars","owerNumber":"2001","isInfinity":1,"marsHost":"127.0.0.1:'$port'"'
echo 'JoinWhiteBoard {"number":"2001","role":0,"nickName":"A",'"$join"'}' >&3
echo 'wait dealDataSucCallback true 20000' >&3
await "$work/a.out" "dealDataSucCallback" 20
echo 'JoinWhiteBoard {"number":"2002","role":1,"nickName":"B",'"$join"'}' >&4
echo 'wait dealDataSucCallback true 20000' >&4
await "$work/b.out" "dealDataSucCallback" 20
[ "$(redis-cli -p "$port" hlen 'wb:{e2e-mars}:members')" = "2" ] || fail "both boards should be members"

# Cut every link; the boards see the loss and come back with their data.
echo 'tool_select' >&3
echo 'tool_select' >&4
sleep 0.5
redis-cli -p "$port" client kill type normal >/dev/null
redis-cli -p "$port" client kill type pubsub >/dev/null
echo 'wait dealDataSucCallback true 20000' >&3
echo 'wait dealDataSucCallback true 20000' >&4
await "$work/a.log" "Callback received: 3" 10
await "$work/b.log" "Callback received: 3" 10
[ "$(grep -c 'dealDataSucCallback' "$work/b.out")" -ge 2 ] || await "$work/b.out" "dealDataSucCallback true" 20
for _ in $(seq 200); do
    [ "$(grep -c 'dealDataSucCallback' "$work/a.out")" -ge 2 ] && [ "$(grep -c 'dealDataSucCallback' "$work/b.out")" -ge 2 ] && break
    sleep 0.1
done
[ "$(grep -c 'dealDataSucCallback' "$work/a.out")" -ge 2 ] || fail "A did not reconnect"
[ "$(grep -c 'dealDataSucCallback' "$work/b.out")" -ge 2 ] || fail "B did not reconnect"

# Leaving ends each session with the shutdown callback.
echo 'LeaveWhiteBoard' >&4
echo 'wait shutdownCompleteCallback "shut down code: 99" 20000' >&4
exec 4>&-
set +e
wait "$b_pid"
code=$?
set -e
[ "$code" -eq 0 ] || fail "B's script ended with $code"
[ "$(redis-cli -p "$port" hlen 'wb:{e2e-mars}:members')" = "1" ] || fail "B should have left the members"
echo 'LeaveWhiteBoard' >&3
echo 'wait shutdownCompleteCallback "shut down code: 99" 20000' >&3
exec 3>&-
set +e
wait "$a_pid"
code=$?
set -e
[ "$code" -eq 0 ] || fail "A's script ended with $code"
echo "PASS"

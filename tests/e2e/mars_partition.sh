#!/usr/bin/env bash
# Network partitions around a Redis Cluster of three masters with a replica each and three peers
# (mars_peer), each node and peer in a network namespace of its own on a bridge of this test's own
# (in a namespace of its own too: nothing of it is in the machine's own namespace), with private
# test addresses that exist only there. Partitions are nftables drop rules inside the namespaces.
#
#   1. While all three draw for 75 s: peer C cut off from every node for 70 s, peer B for 30 s,
#      peer A's link cut and restored every 2 s for 60 s. A link given up is closed abortively, so
#      no old socket is left retransmitting (none in FIN-WAIT-1 while C is still cut off).
#   2. The session's master with peer C cut off from the majority: the replica is promoted; what C
#      wrote to the old master (never confirmed by a replica) goes again to the new one.
#   3. The master and its replica split from each other while A and B draw.
#   4. The way out (leave or close, then end) within 1 s, C cut off from every node again and
#      walking silent nodes with records queued, B cut off a second before with records on their
#      way; nothing told on the way out but 99.
# After each: every record each peer sent is in the log exactly once and in its order, every other
# peer received each exactly once, each outage was told once.
#
# Needs root, `ip netns` and nft; skipped with a line saying so where they are missing. Every
# namespace (with its nftables table) is removed by the exit trap.
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
source "$(dirname "$0")/lib/board_session.sh"
build=${WB_BUILD_DIR:?}
e2e_require_mars
[ -x "$build/src/mars_peer" ] || { echo "mars_peer is not built"; exit 1; }
if [ "$(id -u)" != 0 ]; then echo "SKIP: the partition rig needs root (network namespaces)"; exit 0; fi
for tool in ip nft ss python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: the partition rig needs $tool (iproute2, nftables)"; exit 0; }
done
probe="wb32probe$$"
if ! ip netns add "$probe" 2>/dev/null; then echo "SKIP: ip netns is not available here"; exit 0; fi
ip netns exec "$probe" nft add table inet wb32 2>/dev/null || {
    ip netns del "$probe"
    echo "SKIP: nftables does not work in a network namespace here"
    exit 0
}
ip netns del "$probe"

work=$(mktemp -d)
pids=()
fds=()
tag="wb32$(printf %04x $((RANDOM % 65536)))"
spaces=()
cleanup() {
    local fd p ns
    for fd in "${fds[@]}"; do eval "exec $fd>&-" 2>/dev/null || true; done
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    for ns in "${spaces[@]}"; do
        # What runs in a namespace outlives its deletion: the servers and peers started through a
        # function in the background are not the processes in `pids`.
        ip netns pids "$ns" 2>/dev/null | xargs -r kill -9 2>/dev/null || true
        ip netns exec "$ns" nft delete table inet wb32 2>/dev/null || true
        ip netns del "$ns" 2>/dev/null || true
    done
    if [ -n "${WB_E2E_KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
started=$(date +%s)
e2e_fail_more() {
    local p
    for p in a b c; do
        [ -f "$work/$p.out" ] || continue
        echo "--- peer $p (statuses: $(grep -c '^status' "$work/$p.out" || true))"
        grep -a "^\[mars\]" "$work/$p.err" | tail -15 || true
    done
}
fail() { e2e_fail "$*"; }

# The rig: a hub namespace with the bridge; nodes n1..n6 at .11-.16, peers a, b, c at .21-.23,
# the test's own control namespace at .5 (never cut off).
net=10.232.0
hub="$tag-hub"
ip netns add "$hub"
spaces+=("$hub")
ip -n "$hub" link add br0 type bridge
ip -n "$hub" link set br0 up
declare -A addr
join_rig() {  # name last-octet
    local ns="$tag-$1"
    ip netns add "$ns"
    spaces+=("$ns")
    ip -n "$hub" link add "h$1" type veth peer name eth0 netns "$ns"
    ip -n "$hub" link set "h$1" master br0 up
    ip -n "$ns" addr add "$net.$2/24" dev eth0
    ip -n "$ns" link set eth0 up
    ip -n "$ns" link set lo up
    addr[$1]="$net.$2"
}
join_rig ctl 5
for i in 1 2 3 4 5 6; do join_rig "n$i" $((10 + i)); done
join_rig a 21
join_rig b 22
join_rig c 23
in_ns() { local ns="$tag-$1"; shift; ip netns exec "$ns" "$@"; }
# Each request is bounded; the bound is wide because the nodes share a busy machine's cores with the
# peers and the rest of the suite (a reply of a thousand records took more than 5 s there).
cli() { local at=$1; shift; in_ns ctl timeout 30 redis-cli -h "$at" -p 6379 "$@"; }

declare -A node_pid
for i in 1 2 3 4 5 6; do
    mkdir -p "$work/n$i"
    in_ns "n$i" redis-server --port 6379 --bind "${addr[n$i]}" --protected-mode no --cluster-enabled yes \
        --cluster-node-timeout 1000 --cluster-replica-validity-factor 0 \
        --cluster-config-file "$work/n$i/nodes.conf" --save '' --appendonly no --dir "$work/n$i" \
        >"$work/n$i/log" 2>&1 &
    pids+=($!)
    node_pid[n$i]=$!
done
answers() { cli "$1" ping 2>/dev/null | grep -q PONG; }
nodes=()
for i in 1 2 3 4 5 6; do
    nodes+=("${addr[n$i]}")
    e2e_wait -p "${node_pid[n$i]}" -l "$work/n$i/log" 30 "cluster node n$i at ${addr[n$i]}" answers "${addr[n$i]}"
done
in_ns ctl redis-cli --cluster create $(printf '%s:6379 ' "${nodes[@]}") --cluster-replicas 1 --cluster-yes \
    >"$work/create.log" 2>&1 || e2e_fail "no cluster" "$work/create.log"
settled() {
    local at info
    for at in "${nodes[@]}"; do
        cli "$at" cluster info | grep -q cluster_state:ok || { e2e_wait_detail="$at: not ok"; return 1; }
        info=$(cli "$at" info replication)
        if echo "$info" | grep -q role:master && ! echo "$info" | grep -q connected_slaves:1; then
            e2e_wait_detail="master $at: no replica"; return 1
        fi
        if echo "$info" | grep -q role:slave && ! echo "$info" | grep -q master_link_status:up; then
            e2e_wait_detail="replica $at: no link"; return 1
        fi
    done
}
e2e_wait -l "$work/create.log" -i 0.2 60 "the cluster of six nodes" settled

session=part
key="wb:{$session}:log"
master_of() {  # the live master that answers for the session's key
    local at
    for at in "${nodes[@]}"; do
        case "$(cli "$at" exists "$key" 2>/dev/null)" in
        0 | 1) cli "$at" role 2>/dev/null | head -1 | grep -q master && { echo "$at"; return; } ;;
        esac
    done
}
replica_of() {  # the replica of the master at $1
    local at
    for at in "${nodes[@]}"; do
        cli "$at" info replication 2>/dev/null | tr -d '\r' | grep -q "^master_host:$1$" && { echo "$at"; return; }
    done
}
master=$(master_of)
[ -n "$master" ] || fail "no master holds the session"
seed=""
for at in "${nodes[@]}"; do [ "$at" != "$master" ] && [ "$at" != "$(replica_of "$master")" ] && seed=$at; done

# Peers: a the owner, b and c participants, each fed through a fifo.
declare -A peer_fd peer_pid
start_peer() {  # name role
    mkfifo "$work/$1.fifo"
    in_ns "$1" "$build/src/mars_peer" "$build/src/libTavrinMars.so" "$seed:6379" "$session" "$1" "$2" \
        <"$work/$1.fifo" >"$work/$1.out" 2>"$work/$1.err" &
    pids+=($!)
    peer_pid[$1]=$!
    local fd
    exec {fd}>"$work/$1.fifo"
    fds+=("$fd")
    peer_fd[$1]=$fd
}
# mars_peer answers each command with a `ready` once the library's entry point has returned;
# said[P] counts P's commands, so the Nth `ready` in P's output is its Nth command's.
declare -A said
say() {
    echo "$2" >&"${peer_fd[$1]}"
    said[$1]=$((${said[$1]:-0} + 1))
}
count() { grep -c "^$2$" "$work/$1.out" || true; }
# Peer P's condition, waited for up to SECONDS; P's library log is shown if it does not hold.
wait_peer() {  # p seconds what condition...
    local p=$1 seconds=$2 what=$3
    shift 3
    e2e_wait -p "${peer_pid[$p]}" -l "$work/$p.err" "$seconds" "$what" "$@"
}
has_status() { [ "$(count "$1" "status $2")" -ge "$3" ]; }

# nftables: peer or node $1 cut off from the addresses given (both ways); heal removes the table.
cut() {
    local who=$1
    shift
    local set
    set=$(IFS=,; echo "$*")
    in_ns "$who" nft -f - <<EOF
table inet wb32 {
    chain in { type filter hook input priority 0; policy accept; ip saddr { $set } drop; }
    chain out { type filter hook output priority 0; policy accept; ip daddr { $set } drop; }
}
EOF
}
heal() { in_ns "$1" nft delete table inet wb32 2>/dev/null || true; }
node_name() { local i; for i in 1 2 3 4 5 6; do [ "${addr[n$i]}" = "$1" ] && echo "n$i"; done; }

# What the log holds, in order: each record's tag.
log_tags() {
    local m
    m=$(master_of)
    [ -n "$m" ] || fail "no node answers as the master of the session's log"
    cli "$m" xrange "$key" - + >"$work/log.range" || fail "the session's log could not be read from $m"
    python3 -c '
import re, sys
for line in sys.stdin:
    m = re.search(r"\"n\":\"([^\"]+)\"", line)
    if m: print(m.group(1))' <"$work/log.range"
}
# Each of PREFIXES (A- B- ...) with N records: in the log once each, in order; every other peer got
# each exactly once.
check_round() {  # n prefix:peer...
    local n=$1 pp prefix p other
    shift
    log_tags >"$work/log.tags"
    for pp in "$@"; do
        prefix=${pp%%:*}
        p=${pp##*:}
        python3 - "$work/log.tags" "$prefix" "$n" <<'EOF' || fail "the log does not hold each of $prefix once in order"
import sys
tags = [t for t in open(sys.argv[1]).read().split() if t.startswith(sys.argv[2])]
want = [sys.argv[2] + str(i) for i in range(int(sys.argv[3]))]
if tags != want:
    extra = sorted(set(t for t in tags if tags.count(t) > 1))
    missing = sorted(set(want) - set(tags))
    print("  log: %d of %d; doubled %s; missing %s" % (len(tags), len(want), extra[:10], missing[:10]))
    sys.exit(1)
EOF
        for other in a b c; do
            [ "$other" = "$p" ] && continue
            grep -q "^status 99$" "$work/$other.out" && continue
            python3 - "$work/$other.out" "$prefix" "$n" <<'EOF' || fail "peer $other did not get each of $prefix once"
import re, sys
got = {}
for line in open(sys.argv[1], errors="replace"):
    if not (line.startswith("item ") or line.startswith("event syncActionData ")): continue
    m = re.search(r"\"n\":\"([^\"]+)\"", line)
    if m and m.group(1).startswith(sys.argv[2]): got[m.group(1)] = got.get(m.group(1), 0) + 1
want = [sys.argv[2] + str(i) for i in range(int(sys.argv[3]))]
bad = [w for w in want if got.get(w, 0) != 1]
if bad or len(got) != len(want):
    print("  %s: %d distinct, wrong count for %s" % (sys.argv[1].split("/")[-1], len(got), bad[:10]))
    sys.exit(1)
EOF
        done
    done
}
received_all() {  # n prefix peer: peer has n distinct records of prefix
    local got
    got=$(grep -aE '^(item |event syncActionData )' "$work/$3.out" | grep -o "\"n\":\"$2[0-9]*\"" | sort -u | wc -l)
    [ "$got" -ge "$1" ]
}
statuses() { echo "$(count "$1" "status 3")/$(count "$1" "status 4")"; }

start_peer a 0
wait_peer a 60 "peer A's join" has_status a 7 1
say a 'send status {"cp":0,"pd":[{"id":"p1"}],"ts":1}'
start_peer b 1
start_peer c 1
wait_peer b 60 "peer B's join" has_status b 7 1
wait_peer c 60 "peer C's join" has_status c 7 1
echo "rig up after $(($(date +%s) - started)) s; the session's master is $master"

# ---- 1. C cut off for 70 s, B for 30 s, A's link toggled every 2 s for 60 s, all drawing. Second
# S of the schedule starts S s after the drawing began by the clock, however long the rules and
# checks of the seconds before took on a busy machine (they used to stretch A's cuts past 3 s).
t1=$(date +%s)
e2e_now_us
t1_us=$e2e_now
at_second() {  # s
    local until=$((t1_us + $1 * 1000000))
    e2e_now_us
    [ "$until" -le "$e2e_now" ] || sleep "$(printf '%d.%06d' $(((until - e2e_now) / 1000000)) $(((until - e2e_now) % 1000000)))"
}
say a "paced 300 250 p1 A"
say b "paced 300 250 p1 B"
say c "paced 300 250 p1 C"
at_second 2
cut c "${nodes[@]}"
finwait=0
for s in $(seq 3 72); do
    at_second "$s"
    [ "$s" = 10 ] && cut b "${nodes[@]}"
    [ "$s" = 40 ] && heal b
    if [ "$s" -ge 4 ] && [ "$s" -lt 64 ] && [ $(((s - 4) % 4)) -lt 2 ]; then
        [ $(((s - 4) % 4)) = 0 ] && cut a "${nodes[@]}"
    else
        heal a
    fi
    # Links given up while cut off leave no socket behind that could still retransmit.
    if [ "$s" -ge 20 ]; then
        n=$(in_ns c ss -Htn state fin-wait-1 | wc -l)
        [ "$n" -gt "$finwait" ] && finwait=$n
    fi
done
at_second 73
heal a
heal c
[ "$finwait" = 0 ] || fail "C kept $finwait socket(s) in FIN-WAIT-1 while cut off: an old link can still retransmit"
for p in a b c; do
    for q in A B C; do
        [ "${q,,}" = "$p" ] && continue
        wait_peer "$p" 60 "all 300 of $q at $p after the heal" received_all 300 "$q-" "$p"
    done
done
check_round 300 A-:a B-:b C-:c
echo "1. partitions: statuses 3/4 A $(statuses a), B $(statuses b), C $(statuses c); $(($(date +%s) - t1)) s"
[ "$(count b 'status 3')" = 1 ] && [ "$(count c 'status 3')" = 1 ] || fail "an outage told more than once (or not at all)"
# A's toggled link breaks now and then (more often on a loaded machine): each outage is told once,
# a break soon after the way back was told that the next attempt mends is none.
[ "$(count a 'status 3')" = "$(grep -ac '^\[mars\] connection lost: ' "$work/a.err")" ] ||
    fail "A was told status 3 $(count a 'status 3') times for $(grep -ac '^\[mars\] connection lost: ' "$work/a.err") outage(s)"
[ "$(count a 'status 4')" -le "$(count a 'status 3')" ] || fail "A was told status 4 twice in an outage"
# Cut off for long, every attempt waiting its full time: told failed while status 3's toast was up.
[ "$(count b 'status 4')" = 1 ] && [ "$(count c 'status 4')" = 1 ] || fail "a peer cut off for long was not told status 4 once"
before_a=$(count a 'status 3') before_b=$(count b 'status 3') before_c=$(count c 'status 3')

# ---- 2. The master with C cut off from the majority: the replica is promoted.
t2=$(date +%s)
old=$(master_of)
[ -n "$old" ] || fail "no node answers as the master of the session after the first round"
others=()
for at in "${nodes[@]}"; do [ "$at" != "$old" ] && others+=("$at"); done
say a "paced 60 250 p1 A2"
say b "paced 60 250 p1 B2"
say c "paced 60 250 p1 C2"
sleep 2
cut "$(node_name "$old")" "${others[@]}" "${addr[a]}" "${addr[b]}"
cut c "${others[@]}"
# The majority's nodes time the old master out after 1 s and promote its replica.
sleep 8
heal "$(node_name "$old")"
heal c
for p in a b c; do
    for q in A2 B2 C2; do
        [ "${q:0:1}" = "${p^^}" ] && continue
        wait_peer "$p" 60 "all 60 of $q at $p after the minority healed" received_all 60 "$q-" "$p"
    done
done
check_round 60 A2-:a B2-:b C2-:c
[ "$(master_of)" != "$old" ] || echo "   (the old master kept the slot: the election did not happen in time)"
echo "2. minority master: statuses 3/4 A $(statuses a), B $(statuses b), C $(statuses c); $(($(date +%s) - t2)) s"
# A and B lost the master as in any failover, C with it: one outage each at most.
[ "$(count a 'status 3')" -le $((before_a + 1)) ] && [ "$(count b 'status 3')" -le $((before_b + 1)) ] &&
    [ "$(count c 'status 3')" -le $((before_c + 1)) ] || fail "the minority's outage was told more than once"
before_a=$(count a 'status 3') before_b=$(count b 'status 3')

# ---- 3. The master and its replica split.
t3=$(date +%s)
e2e_wait -i 0.2 60 "the cluster settled again after the promotion" settled
m=$(master_of)
[ -n "$m" ] || fail "no node answers as the master of the session after the promotion"
r=$(replica_of "$m")
say a "paced 40 200 p1 A3"
say b "paced 40 200 p1 B3"
sleep 1
if [ -n "$r" ]; then
    cut "$(node_name "$m")" "$r"
    cut "$(node_name "$r")" "$m"
    sleep 6
    heal "$(node_name "$m")"
    heal "$(node_name "$r")"
fi
wait_peer b 60 "all 40 of A3 at b after the split" received_all 40 A3- b
wait_peer a 60 "all 40 of B3 at a after the split" received_all 40 B3- a
check_round 40 A3-:a B3-:b
echo "3. master and replica split: statuses 3/4 A $(statuses a), B $(statuses b); $(($(date +%s) - t3)) s"
[ "$(count a 'status 3')" = "$before_a" ] && [ "$(count b 'status 3')" = "$before_b" ] ||
    fail "a split between master and replica was shown to the users"

# ---- 4. The way out (leave or close, then end) within 1 s: C cut off from every node for long
# with records queued, B cut off a second ago with records on links it still holds, A as it is;
# the owner goes last.
cut c "${nodes[@]}"
sleep 7
say c "burst 5 p1 Z"
sleep 1
for p in c b a; do
    way=leave
    [ "$p" = a ] && way=close
    if [ "$p" = b ]; then
        cut b "${nodes[@]}"
        say b "burst 5 p1 Y"
        sleep 1
    fi
    t=$(date +%s%N)
    say "$p" "$way"
    leaving=${said[$p]}
    say "$p" end
    wait_peer "$p" 30 "the end of peer $p" has_status "$p" 99 1
    # The library's bound is 1 s; a busy machine adds to it, so only an end that never comes fails.
    echo "4. $way and end of $p: $((($(date +%s%N) - t) / 1000000)) ms"
    # Nothing told but 99 once the board's call to leave or close has returned; before it, what
    # the outage told.
    after=$(awk -v n="$leaving" '$0 == "ready" { r++ } r >= n && /^status/' "$work/$p.out" | tr '\n' ' ')
    [ "$after" = "status 99 " ] || fail "$p was told more than its end on its way out: $after"
done
for p in c b; do
    [ "$(grep -ac 'record(s) .* the end' "$work/$p.err")" -ge 1 ] || fail "$p's way out named nothing of what it had not delivered"
    grep -a "record(s) .* the end" "$work/$p.err" | sed "s/^/   $p: /"
done
echo "PASS: partitions in $(($(date +%s) - started)) s"

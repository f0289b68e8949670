#!/usr/bin/env bash
# Two real boards share a session on a Redis Cluster of three masters with a replica each, which
# this script starts on free loopback ports, joined through a node that does not hold the session.
# Each draws a stroke under Xvfb; the session's master is killed right after A's stroke and B
# draws while its replica takes over. Afterwards both boards and a board that joins then show
# every stroke exactly once: their snapshots are equal.
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
source "$(dirname "$0")/lib/board_session.sh"
e2e_require_board Xvfb xdotool convert compare
e2e_require_mars
e2e_begin_session
log_mars=20 log_tail=15

e2e_open_display 3840x2400x24

# Six nodes, three masters with a replica each.
ports=()
declare -A node_pid
for i in 0 1 2 3 4 5; do
    # A cluster node also listens on its port + 10000 (the cluster bus): both must be free.
    p=$(python3 -c '
import random, socket
while True:
    p = random.randint(20000, 55000)
    try:
        for q in (p, p + 10000):
            s = socket.socket(); s.bind(("127.0.0.1", q)); s.close()
        print(p); break
    except OSError:
        pass')
    mkdir -p "$work/node-$p"
    # A replica that synced late on a loaded machine may still take over (validity factor 0).
    redis-server --port "$p" --bind 127.0.0.1 --cluster-enabled yes --cluster-node-timeout 1000 \
        --cluster-replica-validity-factor 0 \
        --cluster-config-file "$work/node-$p/nodes.conf" --save '' --appendonly yes --appendfsync everysec \
        --dir "$work/node-$p" >"$work/node-$p/log" 2>&1 &
    pids+=($!)
    node_pid[$p]=$!
    ports+=("$p")
done
for p in "${ports[@]}"; do
    e2e_wait -p "${node_pid[$p]}" -l "$work/node-$p/log" 30 "the cluster node on port $p" e2e_redis_answers "$p"
done
redis-cli --cluster create $(printf '127.0.0.1:%s ' "${ports[@]}") --cluster-replicas 1 --cluster-yes \
    >"$work/create.log" 2>&1 || e2e_fail "no cluster" "$work/create.log" "$work"/node-*/log
# Every node agrees the cluster is up, each master has its replica and each replica its link.
settled() {
    local p info
    for p in "${ports[@]}"; do
        redis-cli -p "$p" cluster info | grep -q cluster_state:ok || { e2e_wait_detail="node $p: not ok"; return 1; }
        info=$(redis-cli -p "$p" info replication)
        if echo "$info" | grep -q role:master && ! echo "$info" | grep -q connected_slaves:1; then
            e2e_wait_detail="master $p: no replica"; return 1
        fi
        if echo "$info" | grep -q role:slave && ! echo "$info" | grep -q master_link_status:up; then
            e2e_wait_detail="replica $p: no link"; return 1
        fi
    done
}
e2e_wait -l "$work/create.log" 60 "the cluster of six nodes" settled
master_of() {  # the live master that answers for the key
    local p
    for p in "${ports[@]}"; do
        kill -0 "${node_pid[$p]}" 2>/dev/null || continue
        if [ "$(redis-cli -p "$p" exists "$1" 2>/dev/null)" = 0 ] || [ "$(redis-cli -p "$p" exists "$1" 2>/dev/null)" = 1 ]; then
            redis-cli -p "$p" role | head -1 | grep -q master && { echo "$p"; return 0; }
        fi
    done
    return 1
}
master=$(master_of 'wb:{e2e-failover}:log')
port=""
for p in "${ports[@]}"; do
    [ "$p" != "$master" ] && { port=$p; break; }
done

join='"sessionId":"e2e-failover","owerNumber":"4001","isInfinity":0,"marsHost":"127.0.0.1:'$port'"'
open_two_boards 4001 4002

draw "$wid_a" 4 3
await "$work/a.out" "undoEnableCompleteCallback true" 30
await_red a 3 300
one=$(red_pixels "$work/a-last.png")
# The session's master goes; B draws while its replica takes over.
kill -9 "${node_pid[$master]}"
wait "${node_pid[$master]}" 2>/dev/null || true
draw "$wid_b" 6 4
await "$work/a.log" "Callback received: 3" 20
await "$work/b.log" "Callback received: 3" 20
await_reconnected 60 a b
await_red a 3 $((one * 19 / 10))
await_red b 4 $((one * 19 / 10))
new_master=$(master_of 'wb:{e2e-failover}:log') || fail "no master holds the session after the failover"
[ "$new_master" != "$master" ] || fail "the session did not move"

late_joiner_matches 4003
expect_alike "$work/a-final.png" "$work/b-final.png" "A's and B's snapshots differ"
echo "PASS"

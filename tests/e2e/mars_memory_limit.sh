#!/usr/bin/env bash
# Two real boards on a Redis server at its memory limit (noeviction) that frees memory a little at
# a time, as other keys expiring do, while board A draws strokes with real pointer events: the
# server refuses some of A's writes and takes them later. Every stroke reaches board B and a late
# joiner, whose snapshots equal A's; the boards heard of the trouble at most once.
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
source "$(dirname "$0")/lib/board_session.sh"
e2e_require_board Xvfb xdotool convert
e2e_require_mars
e2e_begin_session

e2e_open_display 3840x2400x24

e2e_start_redis "$work" || exit 1
join='"sessionId":"e2e-memory","owerNumber":"5001","isInfinity":0,"marsHost":"127.0.0.1:'$port'"'
host_awaits_data=1
open_two_boards 5001 5002

# Other keys fill the server past its limit; once it has refused a write of A's, one of them (4 kB)
# goes every 0.7 s while A draws, so that A's first strokes are refused for several seconds and the
# server takes them piece by piece.
cli() { redis-cli -p "$port" "$@"; }
cli CONFIG SET maxmemory-policy noeviction >/dev/null
value=$(head -c 4096 /dev/zero | tr '\0' x)
filler=()
for i in $(seq 0 99); do filler+=("filler:$i" "$value"); done
cli MSET "${filler[@]}" >/dev/null
used=$(cli INFO memory | tr -d '\r' | sed -n 's/^used_memory://p')
cli CONFIG SET maxmemory $((used - 65536)) >/dev/null
refused() {
    rejected=$(cli INFO errorstats | tr -d '\r' | sed -n 's/^errorstat_OOM:count=//p')
    [ "${rejected:-0}" -gt 0 ]
}
# Memory is freed only once the server has refused a write of A's, however slowly A's strokes come.
(
    e2e_wait -i 0.2 120 "the full server refusing a write of A's" refused
    for i in $(seq 0 99); do
        sleep 0.7
        redis-cli -p "$port" DEL "filler:$i" >/dev/null 2>&1 || exit 0
    done
) &
pids+=($!)

red_pen 3
for tenths in 1 2 3 4 5 6 7 8 9; do stroke "$wid_a" "$tenths"; sleep 0.3; done
echo 'wait undoEnableCompleteCallback true 20000' >&3
await "$work/a.out" "undoEnableCompleteCallback true" 30
e2e_wait -i 0.2 120 "the full server refusing a write of A's" refused
# Then the other keys expire faster: what the server refused goes in now.
cli CONFIG SET maxmemory 0 >/dev/null

# All nine strokes reach B as the server takes them, each once, and a late joiner gets them all.
# (A participant's board shows the session's page background, the owner's its own: the red counts
# are compared with a margin, and the late joiner's picture with B's.)
await_count "$work/a.log" "打印一下 -> " 9 60
snapshot a 3 "$work/a-drawn.png"
await_red b 4 $(($(red_pixels "$work/a-drawn.png") * 80 / 100)) 60
await_count "$work/b.log" "Callback received: syncActionData" 9 60
received=$(grep -ac 'Callback received: syncActionData' "$work/b.log" || true)
[ "$received" -eq 9 ] || fail "board B received $received of A's 9 strokes"
log_mars=20
open_board c 5 5003 1 0 1200
grep -aq "History received: fetchType 0, 9 sync content" "$work/c.log" || fail "the late joiner's history lacks strokes"
snapshot b 4 "$work/b-final.png"
await_red c 5 $(($(red_pixels "$work/b-final.png") * 95 / 100))
expect_alike "$work/c-last.png" "$work/b-final.png" "the late joiner's snapshot differs from B's"
for name in a b; do
    lost=$(grep -c "Callback received: 3$" "$work/$name.log" || true)
    [ "$lost" -le 1 ] || fail "board ${name^^} was told of a lost connection $lost times"
done
if grep -q "already had are not sent again" "$work/a.log"; then fail "A dropped records it took as delivered"; fi
echo "PASS (the server refused $rejected writes)"

#!/usr/bin/env bash
# Two real boards share a session on a Redis server this script starts on a free loopback port;
# each draws a stroke with real pointer events under Xvfb. The server is then killed and started
# again empty (its files gone) on the same port: the boards reconnect and re-seed it, and a board
# that joins afterwards shows exactly what they show (its snapshot equals theirs).
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
source "$(dirname "$0")/lib/board_session.sh"
e2e_require_board Xvfb xdotool convert compare
e2e_require_mars
e2e_begin_session
log_mars=20 log_tail=15

e2e_open_display 3840x2400x24
e2e_start_redis "$work" || exit 1

join='"sessionId":"e2e-restart","owerNumber":"4001","isInfinity":0,"marsHost":"127.0.0.1:'$port'"'
open_two_boards 4001 4002

draw "$wid_a" 4 3
await "$work/a.out" "undoEnableCompleteCallback true" 30
await_red b 4 300
one=$(red_pixels "$work/b-last.png")
draw "$wid_b" 6 4
await_red a 3 $((one + 300))

# The server dies with its files and comes back empty on the same port.
kill -9 "$redis_pid"
wait "$redis_pid" 2>/dev/null || true
rm -rf "$work/redis-data"
await "$work/a.log" "Callback received: 3" 20
await "$work/b.log" "Callback received: 3" 20
e2e_start_redis "$work" "$port" || exit 1
await_reconnected 60 a b
grep -aq "re-seeded the session" "$work/a.log" "$work/b.log" || fail "nobody re-seeded the session"

late_joiner_matches 4003
echo "PASS"

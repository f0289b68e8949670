#!/usr/bin/env bash
# Two real boards share a session through the stand-in library on a Redis server this script starts
# on a free loopback port, each driven by the host tool's script mode under Xvfb: a stroke drawn on
# board A with real pointer events shows in board B's snapshot, and a board that joins afterwards
# gets it from the session's history.
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
source "$(dirname "$0")/lib/board_session.sh"
e2e_require_board Xvfb xdotool convert
e2e_require_mars
e2e_begin_session

e2e_open_display 3840x1200x24

e2e_start_redis "$work" || exit 1

join='"sessionId":"e2e-two","owerNumber":"3001","isInfinity":0,"marsHost":"127.0.0.1:'$port'"'
host_awaits_data=1
open_two_boards 3001 3002

# A red stroke across the middle of A's canvas.
red_pen 3
stroke "$wid_a" 5
echo 'wait undoEnableCompleteCallback true 20000' >&3
await "$work/a.out" "undoEnableCompleteCallback true" 30

# B shows the stroke once the peer's action has arrived.
await_red b 4 301 60

# A board that joins now gets the stroke from the history.
join_board c 5 3003 1
echo 'wait dealDataSucCallback true 20000' >&5
await "$work/c.out" "dealDataSucCallback" 30
snapshot c 5 "$work/c.png"
late=$(red_pixels "$work/c.png")
[ "$late" -gt 300 ] || fail "the late joiner's snapshot lacks the stroke ($late red pixels)"
echo "PASS"

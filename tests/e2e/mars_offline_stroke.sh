#!/usr/bin/env bash
# Work drawn before the first connection is not lost: a participant's board joins while the
# session's Redis server is down, a stroke is drawn on it with real pointer events, then the server
# comes up (with the session's status already stored). The stroke stays on that board once the
# history arrives, and a second board that joins afterwards shows it too.
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
source "$(dirname "$0")/lib/board_session.sh"
e2e_require_board Xvfb xdotool convert
e2e_require_mars
e2e_begin_session

e2e_open_display 3840x1200x24

# The session's status is stored before anyone joins; the server then goes away and comes back with
# it (its dump file) only after the stroke has been drawn.
mkdir "$work/redis"
e2e_start_redis "$work/redis" || exit 1
redis-cli -p "$port" SET 'wb:{e2e-offline}:status' '{"cp":0,"pd":[{"id":"p1"}],"ts":1}' >/dev/null
redis-cli -p "$port" SAVE >/dev/null
redis-cli -p "$port" SHUTDOWN NOSAVE >/dev/null 2>&1 || true
e2e_wait_exit "$redis_pid" 30 "the Redis server on port $port" "$work/redis/redis.log"
join='"sessionId":"e2e-offline","owerNumber":"4001","isInfinity":0,"marsHost":"127.0.0.1:'$port'"'

join_board b 4 4002 1
await "$work/b.log" "Callback received: 3" 30 "$host_pid"
place_board b 0 0

red_pen 4
stroke "$wid_b" 5
# The snapshot must not overtake the end of the stroke.
await "$work/b.out" "undoEnableCompleteCallback true" 30
snapshot b 4 "$work/b-offline.png"
offline=$(red_pixels "$work/b-offline.png")
[ "$offline" -gt 300 ] || fail "the stroke drawn offline does not show ($offline red pixels)"

# The server comes up; the board connects on its own and gets the history.
e2e_start_redis "$work/redis" "$port" || exit 1
echo 'wait dealDataSucCallback true 40000' >&4
await "$work/b.out" "dealDataSucCallback" 45
# The history came before the data was said to be in; a command during its join waits for it.
await "$work/b.log" "History received" 45
snapshot b 4 "$work/b-online.png"
kept=$(red_pixels "$work/b-online.png")
[ "$kept" -gt 300 ] || fail "the stroke drawn offline was lost when the history arrived ($kept red pixels)"

# A second board joins afterwards and shows it, filed on the page the session knows.
host_awaits_data=1
open_board a 3 4001 0 1920 0
await_red a 3 301 10
if grep -q "没有找到对应的page" "$work/a.log"; then fail "board A got an action for a page it does not know"; fi
echo "PASS"

#!/usr/bin/env bash
# Work drawn before the first connection is not lost: a participant's board joins while the
# session's Redis server is down, a stroke is drawn on it with real pointer events, then the server
# comes up (with the session's status already stored). The stroke stays on that board once the
# history arrives, and a second board that joins afterwards shows it too.
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
build=${WB_BUILD_DIR:?}
host="$build/tools/host/wbhost"
board="$build/src/whiteboard-board"
for tool in Xvfb xdotool convert; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (xvfb, xdotool, imagemagick)"; exit 1; }
done
[ -x "$host" ] && [ -x "$board" ] || { echo "wbhost or the board is not built"; exit 1; }
[ -f "$build/src/libTavrinMars.so" ] || { echo "the stand-in network library is not built"; exit 1; }
if ! command -v redis-server >/dev/null || ! command -v redis-cli >/dev/null; then
    echo "SKIP: redis-server is not installed"
    exit 0
fi

work=$(mktemp -d)
pids=()
cleanup() {
    exec 3>&- 4>&- 2>/dev/null || true
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    for b in a b; do
        [ -f "$work/$b.out" ] || continue
        echo "--- host $b"; cat "$work/$b.out"
        echo "--- board $b (tail)"; tail -30 "$work/$b.log"
    done
    exit 1
}
await() {  # file pattern seconds
    for _ in $(seq $(($3 * 10))); do
        grep -q -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "no '$2' in $1 within $3 s"
}
start_host() {  # name, file descriptor of its script
    mkfifo "$work/$1.fifo"
    "$host" --board "$board" --script - <"$work/$1.fifo" >"$work/$1.out" 2>"$work/$1.log" &
    pids+=($!)
    eval "exec $2>\"$work/$1.fifo\""
}
board_window() {
    local wid=""
    for _ in $(seq 100); do
        for pid in $(pgrep -n -f "^$board" || true); do
            wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
        done
        [ -n "$wid" ] && { echo "$wid"; return 0; }
        sleep 0.1
    done
    return 1
}
snapshot_red() {  # name, fd, file
    echo "SnapShot {\"filePath\":\"$work/$3.png\"}" >&"$2"
    await "$work/$1.out" "snapShotSaveSucCallback.*$3.png" 20
    red_pixels "$work/$3.png"
}

e2e_start_xvfb 201 260 3840x1200x24 || exit 1
pids+=("$xvfb_pid")

# The session's status is stored before anyone joins; the server then goes away and comes back with
# it (its dump file) only after the stroke has been drawn.
mkdir "$work/redis"
e2e_start_redis "$work/redis" || exit 1
redis-cli -p "$port" SET 'wb:{e2e-offline}:status' '{"cp":0,"pd":[{"id":"p1"}],"ts":1}' >/dev/null
redis-cli -p "$port" SAVE >/dev/null
redis-cli -p "$port" SHUTDOWN NOSAVE >/dev/null 2>&1 || true
for _ in $(seq 50); do redis-cli -p "$port" ping >/dev/null 2>&1 || break; sleep 0.1; done
join='"sessionId":"e2e-offline","owerNumber":"4001","isInfinity":0,"marsHost":"127.0.0.1:'$port'"'

start_host b 4
echo 'JoinWhiteBoard {"number":"4002","role":1,"nickName":"B",'"$join"'}' >&4
await "$work/b.log" "Callback received: 3" 30
wid_b=$(board_window) || fail "no window of board B"
xdotool windowmove "$wid_b" 0 0
sleep 1

echo 'tool_pen {"color":"#FF0000","size":"l","brush":"normal"}' >&4
await "$work/b.out" "^-> tool_pen" 10
eval "$(xdotool getwindowgeometry --shell "$wid_b")"
cx=$((X + WIDTH / 2))
cy=$((Y + HEIGHT / 2))
xdotool mousemove "$((cx - 200))" "$cy"
xdotool mousedown 1
for i in $(seq 1 20); do
    xdotool mousemove "$((cx - 200 + i * 20))" "$((cy + (i % 2)))"
    sleep 0.02
done
xdotool mouseup 1
offline=$(snapshot_red b 4 b-offline)
[ "$offline" -gt 300 ] || fail "the stroke drawn offline does not show ($offline red pixels)"

# The server comes up; the board connects on its own and gets the history.
e2e_start_redis "$work/redis" "$port" || exit 1
echo 'wait dealDataSucCallback true 40000' >&4
await "$work/b.out" "dealDataSucCallback" 45
sleep 1
kept=$(snapshot_red b 4 b-online)
[ "$kept" -gt 300 ] || fail "the stroke drawn offline was lost when the history arrived ($kept red pixels)"

# A second board joins afterwards and shows it, filed on the page the session knows.
start_host a 3
echo 'JoinWhiteBoard {"number":"4001","role":0,"nickName":"A",'"$join"'}' >&3
echo 'wait dealDataSucCallback true 20000' >&3
await "$work/a.out" "dealDataSucCallback" 30
wid_a=$(board_window) || fail "no window of board A"
xdotool windowmove "$wid_a" 1920 0
seen=0
for attempt in $(seq 1 10); do
    if [ "$(snapshot_red a 3 "a$attempt")" -gt 300 ]; then seen=1; break; fi
    sleep 0.5
done
[ "$seen" = 1 ] || fail "board A never showed the stroke drawn offline on board B"
if grep -q "没有找到对应的page" "$work/a.log"; then fail "board A got an action for a page it does not know"; fi
echo "PASS"

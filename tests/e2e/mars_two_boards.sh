#!/usr/bin/env bash
# Two real boards share a session through the stand-in library on a Redis server this script starts
# on a free loopback port, each driven by the host tool's script mode under Xvfb: a stroke drawn on
# board A with real pointer events shows in board B's snapshot, and a board that joins afterwards
# gets it from the session's history.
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
    exec 3>&- 4>&- 5>&- 2>/dev/null || true
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

e2e_start_xvfb 201 260 3840x1200x24 || exit 1
pids+=("$xvfb_pid")

e2e_start_redis "$work" || exit 1

fail() {
    echo "FAIL: $*"
    for b in a b c; do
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
# Starts a host tool with its own board; $1 is the name, $2 the file descriptor of its script.
start_host() {
    mkfifo "$work/$1.fifo"
    "$host" --board "$board" --script - <"$work/$1.fifo" >"$work/$1.out" 2>"$work/$1.log" &
    pids+=($!)
    eval "exec $2>\"$work/$1.fifo\""
}
# The window of the newest board process.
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

join='"sessionId":"e2e-two","owerNumber":"3001","isInfinity":0,"marsHost":"127.0.0.1:'$port'"'

start_host a 3
echo 'JoinWhiteBoard {"number":"3001","role":0,"nickName":"A",'"$join"'}' >&3
echo 'wait dealDataSucCallback true 20000' >&3
await "$work/a.out" "dealDataSucCallback" 30
wid_a=$(board_window) || fail "no window of board A"
xdotool windowmove "$wid_a" 0 0

start_host b 4
echo 'JoinWhiteBoard {"number":"3002","role":1,"nickName":"B",'"$join"'}' >&4
echo 'wait dealDataSucCallback true 20000' >&4
await "$work/b.out" "dealDataSucCallback" 30
wid_b=$(board_window) || fail "no window of board B"
[ "$wid_b" != "$wid_a" ] || fail "board B has no window of its own"
xdotool windowmove "$wid_b" 1920 0
sleep 1

# A red stroke across the middle of A's canvas.
echo 'tool_pen {"color":"#FF0000","size":"l","brush":"normal"}' >&3
await "$work/a.out" "^-> tool_pen" 10
eval "$(xdotool getwindowgeometry --shell "$wid_a")"
cx=$((X + WIDTH / 2))
cy=$((Y + HEIGHT / 2))
xdotool mousemove "$((cx - 200))" "$cy"
xdotool mousedown 1
for i in $(seq 1 20); do
    xdotool mousemove "$((cx - 200 + i * 20))" "$((cy + (i % 2)))"
    sleep 0.02
done
xdotool mouseup 1
echo 'wait undoEnableCompleteCallback true 20000' >&3
await "$work/a.out" "undoEnableCompleteCallback true" 30

# B shows the stroke once the peer's action has arrived.
seen=0
for attempt in $(seq 1 20); do
    echo "SnapShot {\"filePath\":\"$work/b$attempt.png\"}" >&4
    await "$work/b.out" "snapShotSaveSucCallback.*b$attempt.png" 20
    if [ "$(red_pixels "$work/b$attempt.png")" -gt 300 ]; then seen=1; break; fi
    sleep 0.5
done
[ "$seen" = 1 ] || fail "board B's snapshot never showed A's stroke"

# A board that joins now gets the stroke from the history.
start_host c 5
echo 'JoinWhiteBoard {"number":"3003","role":1,"nickName":"C",'"$join"'}' >&5
echo 'wait dealDataSucCallback true 20000' >&5
await "$work/c.out" "dealDataSucCallback" 30
echo "SnapShot {\"filePath\":\"$work/c.png\"}" >&5
await "$work/c.out" "snapShotSaveSucCallback.*c.png" 20
late=$(red_pixels "$work/c.png")
[ "$late" -gt 300 ] || fail "the late joiner's snapshot lacks the stroke ($late red pixels)"
echo "PASS"

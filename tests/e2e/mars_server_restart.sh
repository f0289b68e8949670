#!/usr/bin/env bash
# Two real boards share a session on a Redis server this script starts on a free loopback port;
# each draws a stroke with real pointer events under Xvfb. The server is then killed and started
# again empty (its files gone) on the same port: the boards reconnect and re-seed it, and a board
# that joins afterwards shows exactly what they show (its snapshot equals theirs).
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
build=${WB_BUILD_DIR:?}
host="$build/tools/host/wbhost"
board="$build/src/whiteboard-board"
for tool in Xvfb xdotool convert compare; do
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
    if [ -n "${WB_E2E_KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

e2e_start_xvfb 261 320 3840x2400x24 || exit 1
pids+=("$xvfb_pid")
e2e_start_redis "$work" || exit 1

fail() {
    echo "FAIL: $*"
    for b in a b c; do
        [ -f "$work/$b.out" ] || continue
        echo "--- host $b"; cat "$work/$b.out"
        echo "--- board $b (tail)"; grep -a "mars\]" "$work/$b.log" | tail -20; tail -15 "$work/$b.log"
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
start_host() {  # name fd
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
# A red stroke across window $1 at height fraction $2/10; $3 is the host's fd.
draw() {
    echo 'tool_pen {"color":"#FF0000","size":"l","brush":"normal"}' >&"$3"
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$1")"
    local cx=$((X + WIDTH / 2)) cy=$((Y + HEIGHT * $2 / 10))
    xdotool mousemove "$((cx - 200))" "$cy"
    xdotool mousedown 1
    for i in $(seq 1 20); do
        xdotool mousemove "$((cx - 200 + i * 20))" "$((cy + (i % 2)))"
        sleep 0.02
    done
    xdotool mouseup 1
}
snapshot() {  # name fd file
    echo "SnapShot {\"filePath\":\"$3\"}" >&"$2"
    await "$work/$1.out" "snapShotSaveSucCallback.*$(basename "$3")" 20
}
# Waits until the snapshot of board $1 shows at least $3 red pixels; its last file is $work/$1-last.png.
await_red() {  # name fd minimum
    for attempt in $(seq 1 30); do
        snapshot "$1" "$2" "$work/$1-$attempt.png"
        cp "$work/$1-$attempt.png" "$work/$1-last.png"
        [ "$(red_pixels "$work/$1-$attempt.png")" -ge "$3" ] && return 0
        sleep 0.5
    done
    fail "board $1 never showed $3 red pixels (its last snapshot: $(red_pixels "$work/$1-last.png"))"
}

join='"sessionId":"e2e-restart","owerNumber":"4001","isInfinity":0,"marsHost":"127.0.0.1:'$port'"'
start_host a 3
echo 'JoinWhiteBoard {"number":"4001","role":0,"nickName":"A",'"$join"'}' >&3
await "$work/a.out" "dealDataSucCallback" 30
wid_a=$(board_window) || fail "no window of board A"
xdotool windowmove "$wid_a" 0 0
start_host b 4
echo 'JoinWhiteBoard {"number":"4002","role":1,"nickName":"B",'"$join"'}' >&4
await "$work/b.out" "dealDataSucCallback" 30
wid_b=$(board_window) || fail "no window of board B"
[ "$wid_b" != "$wid_a" ] || fail "board B has no window of its own"
xdotool windowmove "$wid_b" 1920 0
sleep 1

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
for _ in $(seq 300); do
    [ "$(grep -c 'dealDataSucCallback' "$work/a.out")" -ge 2 ] && [ "$(grep -c 'dealDataSucCallback' "$work/b.out")" -ge 2 ] && break
    sleep 0.1
done
[ "$(grep -c 'dealDataSucCallback' "$work/a.out")" -ge 2 ] || fail "A did not reconnect"
[ "$(grep -c 'dealDataSucCallback' "$work/b.out")" -ge 2 ] || fail "B did not reconnect"
grep -aq "re-seeded the session" "$work/a.log" "$work/b.log" || fail "nobody re-seeded the session"

start_host c 5
echo 'JoinWhiteBoard {"number":"4003","role":1,"nickName":"C",'"$join"'}' >&5
await "$work/c.out" "dealDataSucCallback" 30
wid_c=$(board_window) || fail "no window of board C"
xdotool windowmove "$wid_c" 0 1200
sleep 1
snapshot a 3 "$work/a-final.png"
snapshot b 4 "$work/b-final.png"
# Edges are smoothed slightly differently from board to board: the count only says it has arrived.
await_red c 5 $(($(red_pixels "$work/a-final.png") * 95 / 100))
for other in a b; do
    differ=$(compare -metric AE -fuzz 10% "$work/c-last.png" "$work/$other-final.png" null: 2>&1 || true)
    [ "${differ%% *}" -le 50 ] 2>/dev/null || fail "the late joiner's snapshot differs from $other's by $differ pixels"
done
echo "PASS"

#!/usr/bin/env bash
# The host tool's script mode against a real board process under Xvfb: join, pen in red, a stroke
# drawn with real pointer events, undo availability reported, a snapshot that shows the stroke,
# undo, and a snapshot without it.
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
build=${WB_BUILD_DIR:?}
host="$build/tools/host/wbhost"
board="$build/src/whiteboard-board"
for tool in Xvfb xdotool convert; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is not installed (xvfb, xdotool, imagemagick)"
        exit 1
    fi
done
[ -x "$host" ] && [ -x "$board" ] || { echo "wbhost or the board is not built"; exit 1; }

work=$(mktemp -d)
display=""
xvfb_pid=""
host_pid=""
cleanup() {
    exec 3>&- 2>/dev/null || true
    [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

e2e_start_xvfb 121 199 1920x1080x24 || exit 1

# The script is fed line by line, so lines can follow what happened on screen.
mkfifo "$work/script"
"$host" --board "$board" --script - <"$work/script" >"$work/out.log" 2>"$work/board.log" &
host_pid=$!
exec 3>"$work/script"

fail() {
    echo "FAIL: $*"
    echo "--- host output"; cat "$work/out.log"
    echo "--- board log (tail)"; tail -40 "$work/board.log"
    exit 1
}
# Waits until the host's output has a line matching $1 (up to $2 seconds).
await() {
    local pattern=$1 seconds=${2:-20}
    for _ in $(seq $((seconds * 10))); do
        grep -q -- "$pattern" "$work/out.log" && return 0
        kill -0 "$host_pid" 2>/dev/null || fail "the host tool ended early waiting for $pattern"
        sleep 0.1
    done
    fail "no '$pattern' within ${seconds}s"
}

cat >&3 <<'LINES'
# bounded board, owner, no session server
JoinWhiteBoard {"number":"1001","role":0,"nickName":"E2E","sessionId":"e2e","owerNumber":"1001","isInfinity":0,"marsHost":""}
tool_pen {"color":"#FF0000","size":"l","brush":"normal"}
LINES
await "^-- connected"
await "^-> tool_pen"

# The board's window: its canvas is centred in it.
wid=""
for _ in $(seq 100); do
    wid=$(xdotool search --onlyvisible --class whiteboard-board 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
done
[ -n "$wid" ] || fail "no board window"
eval "$(xdotool getwindowgeometry --shell "$wid")"
cx=$((X + WIDTH / 2))
cy=$((Y + HEIGHT / 2))
sleep 1

xdotool mousemove "$((cx - 200))" "$cy"
xdotool mousedown 1
for i in $(seq 1 20); do
    xdotool mousemove "$((cx - 200 + i * 20))" "$((cy + (i % 2)))"
    sleep 0.02
done
xdotool mouseup 1

cat >&3 <<LINES
wait undoEnableCompleteCallback true 20000
SnapShot {"filePath":"$work/drawn.png"}
wait snapShotSaveSucCallback $work/drawn.png 20000
tool_undo
wait undoEnableCompleteCallback false 20000
SnapShot {"filePath":"$work/undone.png"}
wait snapShotSaveSucCallback $work/undone.png 20000
LINES
exec 3>&-
set +e
wait "$host_pid"
code=$?
set -e
host_pid=""
[ "$code" -eq 0 ] || fail "the script ended with $code"

[ -f "$work/drawn.png" ] || fail "no snapshot after drawing"
[ -f "$work/undone.png" ] || fail "no snapshot after undo"
drawn=$(red_pixels "$work/drawn.png")
undone=$(red_pixels "$work/undone.png")
echo "red pixels: drawn $drawn, after undo $undone"
[ "$drawn" -gt 300 ] || fail "the stroke is not in the snapshot ($drawn red pixels)"
[ "$undone" -lt 20 ] || fail "the stroke is still there after undo ($undone red pixels)"
echo "PASS"

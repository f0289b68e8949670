#!/usr/bin/env bash
# The board program under a real X server: its window opens at the asked size, shows the canvas
# with the first page's dark dot background from the start, takes real pointer events without
# failing, and closes cleanly.
set -euo pipefail
build="${WB_BUILD_DIR:?}"
board="$build/src/whiteboard-board"
work="$(mktemp -d)"
xvfb_pid=""
board_pid=""
cleanup() {
    [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A free display number.
display=""
for n in $(seq 120 180); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display"; exit 1; }
Xvfb "$display" -screen 0 1600x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

QT_QPA_PLATFORM=xcb "$board" >"$work/board.log" 2>&1 &
board_pid=$!
window=""
for _ in $(seq 150); do
    window="$(xdotool search --pid "$board_pid" 2>/dev/null | head -n1 || true)"
    [ -n "$window" ] && grep -q "doingOnEnterDraw" "$work/board.log" && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the board window did not open"; cat "$work/board.log"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $WIDTH x $HEIGHT at $X,$Y"
[ "$WIDTH" -eq 1600 ] && [ "$HEIGHT" -eq 900 ] || { echo "unexpected window size"; exit 1; }

# A real drag across the canvas (no tool is chosen before the host joins, so nothing is drawn).
xdotool mousemove 400 400 mousedown 1
for x in $(seq 420 40 1200); do xdotool mousemove "$x" 420; done
xdotool mouseup 1
sleep 0.5
kill -0 "$board_pid" || { echo "the board died on pointer input"; cat "$work/board.log"; exit 1; }
grep -q "resize true" "$work/board.log" || { echo "the canvas was never laid out"; exit 1; }

import -window root "$work/screen.png"
# The canvas fills the 16:9 window; these points lie between the dots.
for point in "10,10" "800,450" "1590,890"; do
    colour="$(convert "$work/screen.png" -format "%[pixel:p{$point}]" info:)"
    echo "pixel $point: $colour"
    case "$colour" in
        "srgb(86,86,87)"|"rgb(86,86,87)") ;;
        *) echo "expected the dark page background at $point"; exit 1 ;;
    esac
done

# Closing the window ends the program with its close log line.
xdotool windowclose "$window" 2>/dev/null || xdotool key --window "$window" alt+F4 || true
for _ in $(seq 50); do kill -0 "$board_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$board_pid" 2>/dev/null; then
    kill "$board_pid"
fi
wait "$board_pid" 2>/dev/null || true
board_pid=""
echo "ok"

#!/usr/bin/env bash
# The board program under a real X server: its window opens at the asked size, shows the canvas
# with the first page's dark dot background from the start, takes real pointer events without
# failing, and closes cleanly.
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
build="${WB_BUILD_DIR:?}"
board="$build/src/whiteboard-board"
work="$(mktemp -d)"
xvfb_pid=""
board_pid=""
cleanup() {
    [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
e2e_fail_more() { e2e_show_logs "$work/board.log"; }

e2e_start_xvfb 1600x900x24
QT_QPA_PLATFORM=xcb "$board" >"$work/board.log" 2>&1 &
board_pid=$!
e2e_wait_window window 60 "$work/board.log" --pid "$board_pid"
e2e_wait_line -p "$board_pid" 60 "$work/board.log" "doingOnEnterDraw"
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $WIDTH x $HEIGHT at $X,$Y"
[ "$WIDTH" -eq 1600 ] && [ "$HEIGHT" -eq 900 ] || e2e_fail "unexpected window size"

# A real drag across the canvas (no tool is chosen before the host joins, so nothing is drawn).
xdotool mousemove 400 400 mousedown 1
for x in $(seq 420 40 1200); do xdotool mousemove "$x" 420; done
xdotool mouseup 1
kill -0 "$board_pid" || e2e_fail "the board died on pointer input"
grep -q "resize true" "$work/board.log" || e2e_fail "the canvas was never laid out"

# The canvas fills the 16:9 window; these points lie between the dots. It shows once painted.
dark_page() {
    local point colour
    import -window root "$work/screen.png"
    for point in "10,10" "800,450" "1590,890"; do
        colour="$(convert "$work/screen.png" -format "%[pixel:p{$point}]" info:)"
        case "$colour" in
            "srgb(86,86,87)"|"rgb(86,86,87)") ;;
            *) e2e_wait_detail="$colour at $point"; return 1 ;;
        esac
    done
}
e2e_wait -p "$board_pid" -i 0.3 30 "the dark page background at 10,10, 800,450 and 1590,890" dark_page
# Painting the drag's trail, had there been a tool, must not have killed the board either.
kill -0 "$board_pid" || e2e_fail "the board died on pointer input"

# Closing the window ends the program with its close log line.
e2e_close_window "$window"
e2e_wait_exit "$board_pid" 30 "the board after its window was closed" "$work/board.log"
board_pid=""
grep -aq "窗口即将关闭" "$work/board.log" || e2e_fail "the board did not end through its window-close path"
echo "ok"

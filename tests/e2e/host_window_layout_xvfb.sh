#!/usr/bin/env bash
# `wbhost` and the board it starts, as `./run` opens them, on a laptop's screen (1366 x 768) and a
# desktop's (1920 x 1080), without a window manager and, when openbox is installed, with one: both
# windows, frames included, lie whole on the screen side by side without overlapping, the board is
# given the rest of the width, and a screenshot shows each where it is (the board's page, the host's
# controls).
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
source "$(dirname "$0")/lib/board_session.sh"
e2e_require_board Xvfb xdotool xwininfo xprop import convert
e2e_begin_session
log_tail=20

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
# Sets `wid` to the visible window of process PID.
find_window() {  # pid
    wid=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1 || true)
    [ -n "$wid" ]
}
# The board this test's host tool started (other tests may run boards of the same build).
find_board_window() { find_window "$(pgrep -n -P "$host_pid" -f "^$board" || echo none)"; }
# Sets frame_NAME to "x y w h", the frame of window WID (the client grown by the window manager's
# frame extents), and client_NAME to the client's "x y w h".
# (xwininfo: xdotool adds the frame's extents to a framed window's position.)
measure() {  # name wid
    local left=0 right=0 top=0 bottom=0 extents info x y w h
    info=$(xwininfo -id "$2")
    x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/^ *Width: *//p' <<<"$info")
    h=$(sed -n 's/^ *Height: *//p' <<<"$info")
    extents=$(xprop -id "$2" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9, ]*$' || true)
    [ -z "$extents" ] || IFS=', ' read -r left right top bottom <<<"$extents"
    printf -v "client_$1" '%s' "$x $y $w $h"
    printf -v "frame_$1" '%s' "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}
# Both frames on the screen SCREEN_W x SCREEN_H and apart, the board left of the host.
windows_apart() {
    measure board "$board_wid"
    measure host "$host_wid"
    local bx by bw bh hx hy hw hh
    read -r bx by bw bh <<<"$frame_board"
    read -r hx hy hw hh <<<"$frame_host"
    [ "$bx" -ge 0 ] && [ "$by" -ge 0 ] && [ $((bx + bw)) -le "$screen_w" ] && [ $((by + bh)) -le "$screen_h" ] &&
        [ "$hx" -ge 0 ] && [ "$hy" -ge 0 ] && [ $((hx + hw)) -le "$screen_w" ] && [ $((hy + hh)) -le "$screen_h" ] &&
        [ $((bx + bw)) -le "$hx" ] && return 0
    e2e_wait_detail="on the ${screen_w}x$screen_h screen: board frame $frame_board, host frame $frame_host"
    return 1
}
# A pixel of the screenshot as "r g b".
pixel() {  # x y
    convert "$shot" -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info:
}
# The board's page, dark grey (86,86,87) with faint dots, at the middle of its client area, and the
# host's light controls at the middle of its left column and of its callback pane.
screenshot_shows_both() {
    shot="$work/$case_name.png"
    import -window root "$shot"
    local x y w h r g b
    read -r x y w h <<<"$client_board"
    read -r r g b <<<"$(pixel $((x + w / 2)) $((y + h / 2)))"
    if ! { [ "$r" -ge 80 ] && [ "$r" -le 100 ] && [ "$g" -ge 80 ] && [ "$g" -le 100 ] && [ "$b" -ge 80 ] && [ "$b" -le 100 ]; }; then
        e2e_wait_detail="the middle of the board ($client_board) is $r $g $b in $shot"
        return 1
    fi
    read -r x y w h <<<"$client_host"
    for point in "$((x + w / 8)) $((y + h - 8))" "$((x + w * 3 / 4)) $((y + h / 2))"; do
        read -r r g b <<<"$(pixel $point)"
        if ! { [ "$r" -ge 180 ] && [ "$g" -ge 180 ] && [ "$b" -ge 180 ]; }; then
            e2e_wait_detail="the host window ($client_host) is $r $g $b at $point in $shot"
            return 1
        fi
    done
}

run_case() {  # geometry with-wm
    screen_w=${1%x*}
    screen_h=${1#*x}
    case_name="$1${2:+-openbox}"
    echo "--- $case_name"
    e2e_open_display "${1}x24"
    local wm_pid=""
    if [ -n "$2" ]; then
        openbox --sm-disable >"$work/$case_name-openbox.log" 2>&1 &
        wm_pid=$!
        pids+=("$wm_pid")
        e2e_wait -l "$work/$case_name-openbox.log" 20 "openbox managing the screen" wm_running
    fi
    "$host" --board "$board" --join >"$work/$case_name.out" 2>"$work/$case_name.log" &
    local host_pid=$!
    pids+=("$host_pid")
    await "$work/$case_name.log" "board window placed" 60 "$host_pid"
    await "$work/$case_name.log" "host window placed" 60 "$host_pid"
    if [ -n "$2" ]; then
        await "$work/$case_name.log" "board window framed" 30 "$host_pid"
        await "$work/$case_name.log" "host window framed" 30 "$host_pid"
    fi
    e2e_wait -l "$work/$case_name.log" 30 "the window of the host tool" find_window "$host_pid"
    host_wid=$wid
    e2e_wait -l "$work/$case_name.log" 30 "the window of the board" find_board_window
    board_wid=$wid
    e2e_wait -l "$work/$case_name.log" 20 "the board and the host tool side by side on $1" windows_apart
    local bw
    read -r _ _ bw _ <<<"$frame_board"
    read -r hx _ _ _ <<<"$frame_host"
    # The board has what the host leaves of the width.
    [ $((hx - bw)) -le 16 ] || fail "the board ($frame_board) leaves room beside the host ($frame_host)"
    e2e_wait 20 "a screenshot showing the board's page and the host's controls" screenshot_shows_both
    echo "board frame $frame_board, host frame $frame_host"
    kill "$host_pid"
    e2e_wait_code "$host_pid"
    [ -z "$wm_pid" ] || { kill "$wm_pid"; wait "$wm_pid" 2>/dev/null || true; }
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
}

for geometry in 1366x768 1920x1080; do
    run_case "$geometry" ""
    if command -v openbox >/dev/null; then
        run_case "$geometry" openbox
    else
        echo "openbox is not installed: $geometry is checked without a window manager only"
    fi
done
echo "PASS"

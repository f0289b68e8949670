#!/usr/bin/env bash
# Two real boards share a session on a Redis server this script starts, under Xvfb: a stroke being
# drawn with real pointer events when the page is reset, by the drawing board's own host
# (ChangeScreenSource) or by the other board's, ends with the page on both boards; the stroke drawn
# next is undoable, and its undo shows on both.
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
source "$(dirname "$0")/lib/board_session.sh"
e2e_require_board Xvfb xdotool convert
e2e_require_mars
e2e_begin_session

e2e_open_display 201 260 3840x1200x24

e2e_start_redis "$work" || exit 1

join='"sessionId":"e2e-reset","owerNumber":"3001","isInfinity":0,"marsHost":"127.0.0.1:'$port'"'
host_awaits_data=1
open_two_boards 3001 3002

# The first half of a stroke across the middle of window WID at height TENTHS/10, the pointer kept
# down; `stroke_end` draws the second half and lets go.
stroke_begin() {  # wid tenths
    eval "$(xdotool getwindowgeometry --shell "$1")"
    sx=$((X + WIDTH / 2 - 200))
    sy=$((Y + HEIGHT * $2 / 10))
    xdotool mousemove "$sx" "$sy"
    xdotool mousedown 1
    for i in $(seq 1 10); do
        xdotool mousemove "$((sx + i * 20))" "$((sy + (i % 2)))"
        sleep 0.02
    done
}
stroke_end() {
    for i in $(seq 11 20); do
        xdotool mousemove "$((sx + i * 20))" "$((sy + (i % 2)))"
        sleep 0.02
    done
    xdotool mouseup 1
}
# Both boards' snapshots, after the session has had time to deliver, show no red.
both_empty() {  # label
    sleep 1.5
    local name fd
    for name in a b; do
        fd=3
        [ "$name" = a ] || fd=4
        snapshot "$name" "$fd" "$work/$name-$1.png"
        [ "$(red_pixels "$work/$name-$1.png")" -lt 20 ] ||
            fail "$1: board ${name^^} still shows the stroke ($(red_pixels "$work/$name-$1.png") red pixels)"
    done
}

red_pen 3
red_pen 4
await "$work/a.out" "^-> tool_pen" 10
await "$work/b.out" "^-> tool_pen" 10
sleep 0.5

# A's own host resets A's page while A draws.
stroke_begin "$wid_a" 5
echo 'ChangeScreenSource' >&3
await "$work/a.out" "^-> ChangeScreenSource" 10
sleep 0.5
stroke_end
both_empty host

# A's host resets the page while B draws.
stroke_begin "$wid_b" 5
echo 'ChangeScreenSource' >&3
sleep 1
stroke_end
both_empty peer

# B can still draw and undo: its next stroke shows on A, and its undo on both.
echo 'wait undoEnableCompleteCallback true 20000' >&4
stroke "$wid_b" 4
await "$work/b.out" "undoEnableCompleteCallback true" 30
await_red a 3 301 20
echo 'tool_undo' >&4
echo 'wait undoEnableCompleteCallback false 20000' >&4
await "$work/b.out" "^-> tool_undo" 10
both_empty undone
echo "PASS"

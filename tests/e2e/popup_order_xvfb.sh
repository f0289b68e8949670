#!/usr/bin/env bash
# The selection's popups under a real X server, driven through the host tool with real pointer
# events: two red rectangles near the bottom of the board are selected, so the colour panel opens
# above the floating toolbar and overlaps it. A preview of another colour rebuilds the toolbar;
# the panel must stay above it (toolbar, panel, wheel from below), its lower row of presets seen.
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
source "$(dirname "$0")/lib/board_session.sh"
e2e_require_board Xvfb xdotool convert import
e2e_begin_session
log_tail=20

# The positions below follow from this screen: the board fills it (16:9, bounded).
e2e_open_display 1600x900x24
start_host a 3
cat >&3 <<'LINES'
JoinWhiteBoard {"number":"1001","role":0,"nickName":"E2E","sessionId":"e2e","owerNumber":"1001","isInfinity":0,"marsHost":""}
tool_shape {"color":"#FF0000","size":"l","shape":"rect","style":"fill"}
LINES
# The pointer's events come by another path than the host's commands: each step waits until the
# board has taken the one before.
await "$work/a.log" "回调 type: tool_shape" 30 "$host_pid"
await_board_window wid a
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$X" -eq 0 ] && [ "$Y" -eq 0 ] && [ "$WIDTH" -eq 1600 ] && [ "$HEIGHT" -eq 900 ] ||
    fail "the board window is at $X,$Y $WIDTH x $HEIGHT, not on the whole screen"

drag() {
    xdotool mousemove "$1" "$2" mousedown 1
    shift 2
    while [ $# -gt 0 ]; do
        xdotool mousemove "$1" "$2"
        sleep 0.03
        shift 2
    done
    xdotool mouseup 1
}
colour_at() { convert "$1" -format "%[fx:int(255*p{$2}.r)],%[fx:int(255*p{$2}.g)],%[fx:int(255*p{$2}.b)]" info:; }
is_green() {
    local r g b
    IFS=, read -r r g b <<<"$1"
    [ "$r" -lt 60 ] && [ "$g" -gt 150 ] && [ "$b" -lt 130 ]
}
is_white() {
    local r g b
    IFS=, read -r r g b <<<"$1"
    [ "$r" -gt 230 ] && [ "$g" -gt 230 ] && [ "$b" -gt 230 ]
}
is_red() {
    local r g b
    IFS=, read -r r g b <<<"$1"
    [ "$r" -gt 200 ] && [ "$g" -lt 80 ] && [ "$b" -lt 80 ]
}
is_blue() {
    local r g b
    IFS=, read -r r g b <<<"$1"
    [ "$r" -lt 60 ] && [ "$b" -gt 200 ]
}
# The screen, shot to FILE, shows KIND (is_red...) at POINT.
shows() {  # file point kind
    import -window root "$work/$1.png"
    local colour
    colour=$(colour_at "$work/$1.png" "$2")
    e2e_wait_detail="$colour at $2"
    "$3" "$colour"
}
# Where the two overlap, the panel's lower row (its green preset) and its white margin show, not
# the toolbar's top edge with its colour dot.
panel_on_top() {  # file
    shows "$1" 317,730 is_green && shows "$1" 324,744 is_white
}

drag 300 840 350 850 420 870 500 885
drag 560 840 600 860 700 885
await_count "$work/a.log" "onDoingMessage drawrect_end" 2 30
echo "tool_select" >&3
await "$work/a.log" "回调 type: tool_select" 30 "$host_pid"
drag 280 825 500 822 720 825 730 895 500 897 270 895 275 828
await "$work/a.log" "SelectedGraphicController: showToolbar" 30 "$host_pid"
# The toolbar's colour button shows the rectangles' red, then opens the panel.
e2e_wait -i 0.3 30 "the selection's toolbar with its red colour button" shows toolbar 324,753 is_red
xdotool mousemove 324 753 click 1
e2e_wait -i 0.3 30 "the colour panel above the toolbar" panel_on_top panel
echo "panel: green preset $(colour_at "$work/panel.png" 317,730), panel margin $(colour_at "$work/panel.png" 324,744)"
# The blue preset: a preview, which rebuilds the toolbar with a blue button; the panel stays above.
xdotool mousemove 410 720 click 1
e2e_wait -i 0.3 30 "the toolbar rebuilt for the blue preview" shows rebuilt 324,753 is_blue
e2e_wait -i 0.3 10 "the colour panel above the rebuilt toolbar" panel_on_top preview
echo "preview: green preset $(colour_at "$work/preview.png" 317,730), panel margin $(colour_at "$work/preview.png" 324,744)"
echo "PASS"

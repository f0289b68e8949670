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
e2e_open_display 200 260 1600x900x24
start_host a 3
cat >&3 <<'LINES'
JoinWhiteBoard {"number":"1001","role":0,"nickName":"E2E","sessionId":"e2e","owerNumber":"1001","isInfinity":0,"marsHost":""}
tool_shape {"color":"#FF0000","size":"l","shape":"rect","style":"fill"}
LINES
await "$work/a.out" "^-> tool_shape" 20
wid=$(sole_board_window) || fail "no board window"
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$X" -eq 0 ] && [ "$Y" -eq 0 ] && [ "$WIDTH" -eq 1600 ] && [ "$HEIGHT" -eq 900 ] ||
    fail "the board window is at $X,$Y $WIDTH x $HEIGHT, not on the whole screen"
sleep 1

drag() {
    xdotool mousemove "$1" "$2" mousedown 1
    shift 2
    while [ $# -gt 0 ]; do
        xdotool mousemove "$1" "$2"
        sleep 0.03
        shift 2
    done
    xdotool mouseup 1
    sleep 0.3
}
colour_at() { convert "$1" -format "%[fx:int(255*p{$2}.r)],%[fx:int(255*p{$2}.g)],%[fx:int(255*p{$2}.b)]" info:; }

drag 300 840 350 850 420 870 500 885
drag 560 840 600 860 700 885
echo "tool_select" >&3
sleep 0.5
drag 280 825 500 822 720 825 730 895 500 897 270 895 275 828
sleep 1
# The toolbar's colour button, then the blue preset: a preview, which rebuilds the toolbar.
xdotool mousemove 324 753 click 1
sleep 1
import -window root "$work/panel.png"
xdotool mousemove 410 720 click 1
sleep 1
import -window root "$work/preview.png"

# Where the two overlap, the panel's lower row (its green preset) and its white margin show, not
# the toolbar's top edge with its colour dot.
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
for shot in panel preview; do
    preset=$(colour_at "$work/$shot.png" "317,730")
    margin=$(colour_at "$work/$shot.png" "324,744")
    echo "$shot: green preset $preset, panel margin $margin"
    is_green "$preset" && is_white "$margin" || {
        [ "$shot" = panel ] && fail "the colour panel did not open where it was expected"
        fail "the rebuilt toolbar covers the colour panel"
    }
done
echo "PASS"

#!/usr/bin/env bash
# A peer's picture background on real boards: two boards share a session through the stand-in
# library on a loopback Redis, a bare peer (mars_peer) sends a status whose page background is a
# picture on the tests' loopback HTTP server, and both boards and a board that joins afterwards show
# it (red pixels in their snapshots). Then the peer names, one after another, a decompression bomb,
# a body that never ends, a server that never answers and a closed port: each board refuses each
# with one log line naming the limit, keeps the picture, and still answers its host.
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
source "$(dirname "$0")/lib/board_session.sh"
e2e_require_board Xvfb xdotool convert
e2e_require_mars
e2e_begin_session

e2e_open_display 3840x1200x24
e2e_start_redis "$work"
e2e_start_http "$work"
# The boards cache pictures in the temporary directory: this run's own.
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"

session=e2e-picture
join='"sessionId":"'$session'","owerNumber":"3101","isInfinity":0,"marsHost":"127.0.0.1:'$port'"'
host_awaits_data=1
open_two_boards 3101 3102
start_mars_peer peer 6 "127.0.0.1:$port" "$session" 3199 1

# A status naming one page whose background is the picture at URL.
send_picture() {  # url
    echo 'send status {"cp":0,"pd":[{"id":"bg-page","bmmem":124416000,"bcmem":0,"bgt":99,"bg":{"p":"'"$1"'","c":"#FFFFFFFF"}}],"ts":'"$(date +%s%3N)"'}' >&6
}
red="http://127.0.0.1:$http_port/red.png"
send_picture "$red"
# The 400 x 400 picture fitted into the canvas covers far more than this.
picture=100000
await_red a 3 "$picture"
await_red b 4 "$picture"

join_board c 5 3103 1
echo 'wait dealDataSucCallback true 20000' >&5
await "$work/c.out" "dealDataSucCallback" 30
await_red c 5 "$picture"

closed=$(e2e_free_port)
hostile=(
    "http://127.0.0.1:$http_port/bomb.png|picture of 30000 x 30000 pixels is above the limit of 4194304 pixels"
    "http://127.0.0.1:$http_port/endless.png|picture larger than 8388608 bytes"
    "http://127.0.0.1:$http_port/silent.png|no answer within 10000 ms"
    "http://127.0.0.1:$closed/red.png|Connection refused"
)
for entry in "${hostile[@]}"; do
    url=${entry%%|*}
    why=${entry#*|}
    send_picture "$url"
    for name in a b c; do
        await "$work/$name.log" "切换pic背景出错 -> $url: $why" 30
    done
done
for name in a b c; do
    refusals=$(grep -ac "切换pic背景出错" "$work/$name.log" || true)
    [ "$refusals" -eq ${#hostile[@]} ] || fail "board ${name^^} logged $refusals refusals, not ${#hostile[@]}"
done
# Each board kept its picture.
kept_picture() {  # name fd
    snapshot "$1" "$2" "$work/$1-kept.png"
    local kept
    kept=$(red_pixels "$work/$1-kept.png")
    [ "$kept" -ge "$picture" ] || fail "board ${1^^} lost its picture ($kept red pixels)"
}
kept_picture a 3
kept_picture b 4
kept_picture c 5
echo "PASS"

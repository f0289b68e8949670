#!/usr/bin/env bash
# The host tool's script mode against a real board process under Xvfb: join, pen in red, a stroke
# drawn with real pointer events, undo availability reported, a snapshot that shows the stroke,
# undo, and a snapshot without it. The example script of docs/host-channel.md runs as written.
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
source "$(dirname "$0")/lib/board_session.sh"
e2e_require_board Xvfb xdotool convert
e2e_begin_session
log_tail=40

e2e_open_display 1920x1080x24

# The script is fed line by line, so lines can follow what happened on screen.
start_host a 3

cat >&3 <<'LINES'
# bounded board, owner, no session server
JoinWhiteBoard {"number":"1001","role":0,"nickName":"E2E","sessionId":"e2e","owerNumber":"1001","isInfinity":0,"marsHost":""}
tool_pen {"color":"#FF0000","size":"l","brush":"normal"}
LINES
await "$work/a.out" "^-- connected" 60 "$host_pid"
# The pen is taken before the pointer's events come (they come by another path).
await "$work/a.log" "回调 type: tool_pen" 30 "$host_pid"

# The board's window: its canvas is centred in it.
await_board_window wid a
stroke "$wid" 5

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
e2e_wait_code "$host_pid"
[ "$code" -eq 0 ] || fail "the script ended with $code"

[ -f "$work/drawn.png" ] || fail "no snapshot after drawing"
[ -f "$work/undone.png" ] || fail "no snapshot after undo"
drawn=$(red_pixels "$work/drawn.png")
undone=$(red_pixels "$work/undone.png")
echo "red pixels: drawn $drawn, after undo $undone"
[ "$drawn" -gt 300 ] || fail "the stroke is not in the snapshot ($drawn red pixels)"
[ "$undone" -lt 20 ] || fail "the stroke is still there after undo ($undone red pixels)"

# The document's example, the first block after the paragraph on --script; only the folder it
# writes in is this test's.
awk '/^`wbhost --script FILE`/ { found = 1 } found && /^```/ { if (inside) exit; inside = 1; next } inside' \
    "${WB_SOURCE_DIR:?}/docs/host-channel.md" | sed "s#/tmp/#$work/#g" >"$work/example.script"
grep -q "^SnapShot" "$work/example.script" || fail "no example script in docs/host-channel.md"
code=0
"$host" --board "$board" --script "$work/example.script" >"$work/example.out" 2>"$work/example.log" || code=$?
[ "$code" -eq 0 ] || fail "the document's example script ended with $code: $(cat "$work/example.out")"
[ -f "$work/board.png" ] || fail "the document's example script wrote no snapshot"
echo "PASS"

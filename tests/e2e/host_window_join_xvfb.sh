#!/usr/bin/env bash
# The host tool's window under a real X server with --session and --name (which the toolkit would
# take for its own X11 options): the board it starts receives a JoinWhiteBoard with exactly that
# session and name. Ending the tool with SIGTERM ends its board through the window-close path,
# leaves no socket file in the temporary directory and reports no "board ended" of its own doing.
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
source "$(dirname "$0")/lib/board_session.sh"
e2e_require_board Xvfb
e2e_begin_session
e2e_open_display 1920x1080x24
mkdir -p "$work/tmp"

TMPDIR="$work/tmp" "$host" --board "$board" --join --session "s33-window" --name "Ann Window" --number 4711 \
    >"$work/a.out" 2>"$work/a.log" &
host_pid=$!
pids+=("$host_pid")
await "$work/a.log" "init user info" 60 "$host_pid"
join_line=$(grep -a "init user info" "$work/a.log" | head -1)
echo "the board received: $join_line"
grep -q '"sessionId":"s33-window"' <<<"$join_line" || fail "the board joined another session"
grep -q '"nickName":"Ann Window"' <<<"$join_line" || fail "the board joined under another name"
grep -q '"number":"4711"' <<<"$join_line" || fail "the board joined with another number"
socket=$(grep -ao "host channel listening: .*" "$work/a.log" | head -1 | sed 's/^host channel listening: //')
[ -S "$socket" ] || fail "no socket file at '$socket'"
case "$socket" in "$work/tmp/"*) ;; *) fail "the socket $socket is not in the temporary directory" ;; esac

kill -TERM "$host_pid"
e2e_wait_code "$host_pid"
echo "the host tool ended with $code"
grep -aq "窗口即将关闭" "$work/a.log" || fail "the board did not end through its window-close path"
[ ! -e "$socket" ] || fail "the socket file $socket was left behind"
! grep -aq "the board ended" "$work/a.log" || fail "the tool reported the end of a board it ended itself"
echo "PASS"

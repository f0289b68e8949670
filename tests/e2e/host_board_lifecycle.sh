#!/usr/bin/env bash
# How a board started by the host tool begins and ends, headless:
# - SIGTERM, SIGINT and SIGHUP end the board as a window close does (close path, socket removed),
#   and the tool says once that the board ended, which it did not do itself;
# - an unreadable --script ends the tool before any board is started;
# - a board slow to open its channel is waited for past --connect-timeout, which only a --socket
#   board gets; a board that dies first, and a --socket nobody answers, are said in one line;
# - a failed snapshot is answered with the error snapshotFailed and its reason;
# - at the end of a script the tool waits for the answers to its commands: a last snapshot is
#   written before it exits 0, a last one that fails is printed and ends it with 4.
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
source "$(dirname "$0")/lib/board_session.sh"
e2e_require_board
e2e_begin_session
export QT_QPA_PLATFORM=offscreen
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"

no_sockets_left() {  # what
    local left
    left=$(find "$TMPDIR" -maxdepth 1 -name 'wbhost-*' | head -1)
    [ -z "$left" ] || fail "$1: the socket file $left was left behind"
}

for sig in TERM INT HUP; do
    name="sig$sig"
    start_host "$name" 3
    await "$work/$name.out" "^-- connected" 60 "$host_pid"
    board_pid=$(pgrep -P "$host_pid" -f "$board" | head -1)
    [ -n "$board_pid" ] || fail "no board process under the host tool"
    kill -"$sig" "$board_pid"
    e2e_wait_code "$host_pid"
    exec 3>&-
    [ "$code" -eq 3 ] || fail "SIG$sig: the host tool ended with $code, not 3 (channel closed)"
    grep -aq "signal .*: the board ends as on a window close" "$work/$name.log" || fail "SIG$sig: no signal line"
    grep -aq "窗口即将关闭" "$work/$name.log" || fail "SIG$sig: the board did not take the window-close path"
    [ "$(grep -ac "wbhost: the board ended (exit code 0)" "$work/$name.log")" -eq 1 ] ||
        fail "SIG$sig: the tool did not say once that the board ended by itself"
    no_sockets_left "SIG$sig"
    echo "SIG$sig: ended cleanly"
done

# A board killed outright cannot remove its socket (the next board under that name does); the tool
# says how it ended.
start_host sigKILL 3
await "$work/sigKILL.out" "^-- connected" 60 "$host_pid"
kill -KILL "$(pgrep -P "$host_pid" -f "$board" | head -1)"
e2e_wait_code "$host_pid"
exec 3>&-
grep -aq "wbhost: the board ended (signal 9)" "$work/sigKILL.log" || fail "SIGKILL: not said how the board ended"
rm -f "$TMPDIR"/wbhost-*

# The script is checked before a board is started.
e2e_wait_code_of() { code=0; "$@" || code=$?; }
e2e_wait_code_of "$host" --board "$board" --script "$work/no-such-script" >"$work/missing.out" 2>"$work/missing.log"
[ "$code" -eq 2 ] || fail "a missing script ended the tool with $code"
grep -q "wbhost: cannot read $work/no-such-script" "$work/missing.log" || fail "no word about the missing script"
! grep -aq "host channel listening" "$work/missing.log" || fail "a board was started for a missing script"
no_sockets_left "missing script"

# A board that takes 3 s to open its channel, with a connect time-out of 0.5 s: still joined, and a
# snapshot to a relative path is answered with the reason.
cat >"$work/slow-board" <<SLOW
#!/usr/bin/env bash
sleep 3
exec "$board" "\$@"
SLOW
cat >"$work/dying-board" <<'DYING'
#!/usr/bin/env bash
exit 3
DYING
chmod +x "$work/slow-board" "$work/dying-board"
cat >"$work/slow.script" <<SCRIPT
JoinWhiteBoard {"number":"1","role":0,"nickName":"Slow","sessionId":"s","owerNumber":"1","isInfinity":0,"marsHost":""}
SnapShot {"filePath":"relative.png"}
SnapShot {"filePath":"$work/slow.png"}
wait snapShotSaveSucCallback $work/slow.png 20000
SCRIPT
e2e_wait_code_of "$host" --board "$work/slow-board" --connect-timeout 500 --script "$work/slow.script" \
    >"$work/slow.out" 2>"$work/slow.log"
[ "$code" -eq 4 ] || fail "the slow board's script, one of whose snapshots failed, ended with $code, not 4"
grep -q "^!! error snapshotFailed (call [0-9]*): not an absolute path: relative.png$" "$work/slow.out" ||
    fail "no snapshotFailed answer for a relative path"
[ -f "$work/slow.png" ] || fail "no snapshot from the slow board"
no_sockets_left "slow board"

# A script's last command is answered before the tool ends, whether it succeeds or fails.
for last in "$work/last.png" relative.png; do
    cat >"$work/last.script" <<SCRIPT
JoinWhiteBoard {"number":"1","role":0,"nickName":"Last","sessionId":"s","owerNumber":"1","isInfinity":0,"marsHost":""}
SnapShot {"filePath":"$last"}
SCRIPT
    e2e_wait_code_of "$host" --board "$board" --script "$work/last.script" >"$work/last.out" 2>"$work/last.log"
    if [ "$last" = relative.png ]; then
        [ "$code" -eq 4 ] || fail "a script ending with a failed snapshot ended with $code, not 4"
        grep -q "^!! error snapshotFailed (call 2): not an absolute path: relative.png$" "$work/last.out" ||
            fail "the failure of a script's last snapshot was not printed"
    else
        [ "$code" -eq 0 ] || fail "a script ending with a snapshot ended with $code"
        [ -f "$last" ] || fail "the script ended before its last snapshot was written"
    fi
done
no_sockets_left "last snapshot"

e2e_wait_code_of "$host" --board "$work/dying-board" --script - </dev/null >"$work/dying.out" 2>"$work/dying.log"
[ "$code" -eq 2 ] || fail "a board dying at start ended the tool with $code"
[ "$(cat "$work/dying.out")" = "!! cannot connect: the board ended (exit code 3) before it opened its channel" ] ||
    fail "a board dying at start: $(cat "$work/dying.out")"

e2e_wait_code_of "$host" --socket "nobody-$$" --connect-timeout 300 --script - </dev/null >"$work/nobody.out" 2>&1
[ "$code" -eq 2 ] || fail "a --socket nobody answers ended the tool with $code"
grep -q "^!! cannot connect: no board answered on nobody-$$ within 300 ms (" "$work/nobody.out" ||
    fail "a --socket nobody answers: $(cat "$work/nobody.out")"
[ "$(wc -l <"$work/nobody.out")" -eq 1 ] || fail "more than one line for a --socket nobody answers"
echo "PASS"

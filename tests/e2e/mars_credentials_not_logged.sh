#!/usr/bin/env bash
# A board joins a session on a Redis server through a user with a password, driven by the host
# tool's script mode, which is also given the address with the password: the join works, and
# neither the board's log nor the host tool's output ever shows the password, only "***".
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
source "$(dirname "$0")/lib/board_session.sh"
e2e_require_board
e2e_require_mars
export QT_QPA_PLATFORM=offscreen
e2e_begin_session

e2e_start_redis "$work" || exit 1
secret="Pw-$RANDOM$RANDOM-x"
cli() { redis-cli -p "$port" --no-auth-warning -a admin-pw "$@"; }
redis-cli -p "$port" ACL SETUSER board on ">$secret" resetkeys '~wb:*' resetchannels '&wb:*' +@all >/dev/null
redis-cli -p "$port" CONFIG SET requirepass admin-pw >/dev/null
address="redis://board:$secret@127.0.0.1:$port"

mkfifo "$work/a.fifo"
"$host" --board "$board" --script - --mars-host "$address" <"$work/a.fifo" >"$work/a.out" 2>"$work/a.log" &
host_pid=$!
exec 3>"$work/a.fifo"
e2e_register_host a 3 "$host_pid"
echo 'JoinWhiteBoard {"number":"2001","role":0,"nickName":"A","sessionId":"e2e-credentials","owerNumber":"2001","isInfinity":1,"marsHost":"'"$address"'"}' >&3
echo 'wait dealDataSucCallback true 20000' >&3
await "$work/a.out" "dealDataSucCallback" 30 "$host_pid"
[ "$(cli hlen 'wb:{e2e-credentials}:members')" = "1" ] || fail "the board is not a member of the session"
echo 'LeaveWhiteBoard' >&3
echo 'wait shutdownCompleteCallback "shut down code: 99" 20000' >&3
exec 3>&-
e2e_wait_code "$host_pid"
[ "$code" -eq 0 ] || fail "the script ended with $code"

shown="redis://board:\*\*\*@127.0.0.1:$port"
! grep -aF -- "$secret" "$work/a.out" "$work/a.log" || fail "the password shows in the logs"
grep -a "回调 type: JoinWhiteBoard" "$work/a.log" | grep -q "$shown" || fail "no hidden address in the command's log line"
grep -a -- "---f init user info: " "$work/a.log" | grep -q "$shown" || fail "no hidden address in the user info line"
grep -q "^-- session server $shown" "$work/a.out" || fail "no hidden address in the host tool's session line"
grep -q "^-> JoinWhiteBoard .*$shown" "$work/a.out" || fail "no hidden address in the host tool's echo"
echo "PASS"

#!/usr/bin/env bash
# Two board processes, each driven by the host tool's script mode, join one session on a Redis
# server this script starts on a free loopback port: both are told the session's data is in, the
# server cuts every link and both reconnect (lost status, then data again), and leaving ends with
# the shutdown callback; a board ended by SIGTERM closes its session and logs no refusal.
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
source "$(dirname "$0")/lib/board_session.sh"
e2e_require_board
e2e_require_mars
export QT_QPA_PLATFORM=offscreen
e2e_begin_session

e2e_start_redis "$work" || exit 1

start_host a 3
a_pid=$host_pid
start_host b 4
b_pid=$host_pid

join='"sessionId":"e2e-mars","owerNumber":"2001","isInfinity":1,"marsHost":"127.0.0.1:'$port'"'
send_join a 3 2001 0
echo 'wait dealDataSucCallback true 20000' >&3
await "$work/a.out" "dealDataSucCallback" 30 "$a_pid"
send_join b 4 2002 1
echo 'wait dealDataSucCallback true 20000' >&4
await "$work/b.out" "dealDataSucCallback" 30 "$b_pid"
[ "$(redis-cli -p "$port" hlen 'wb:{e2e-mars}:members')" = "2" ] || fail "both boards should be members"

# Cut every link; the boards see the loss and come back with their data.
echo 'tool_select' >&3
echo 'tool_select' >&4
await "$work/a.log" "回调 type: tool_select" 30 "$a_pid"
await "$work/b.log" "回调 type: tool_select" 30 "$b_pid"
redis-cli -p "$port" client kill type normal >/dev/null
redis-cli -p "$port" client kill type pubsub >/dev/null
echo 'wait dealDataSucCallback true 20000' >&3
echo 'wait dealDataSucCallback true 20000' >&4
await "$work/a.log" "Callback received: 3" 30
await "$work/b.log" "Callback received: 3" 30
await_reconnected 60 a b

# Leaving ends each session with the shutdown callback; the host's script then ends cleanly.
leave() {  # name fd pid
    echo 'LeaveWhiteBoard' >&"$2"
    echo 'wait shutdownCompleteCallback "shut down code: 99" 20000' >&"$2"
    eval "exec $2>&-"
    e2e_wait_code "$3"
    [ "$code" -eq 0 ] || fail "${1^^}'s script ended with $code"
}
leave b 4 "$b_pid"
[ "$(redis-cli -p "$port" hlen 'wb:{e2e-mars}:members')" = "1" ] || fail "B should have left the members"
leave a 3 "$a_pid"

# A board ended as a window close ends it (SIGTERM) closes its session; what the library posts
# after the board's port has gone (status 99) is no refusal worth a line.
join='"sessionId":"e2e-mars-term","owerNumber":"2003","isInfinity":0,"marsHost":"127.0.0.1:'$port'"'
start_host c 5
c_pid=$host_pid
send_join c 5 2003 0
echo 'wait dealDataSucCallback true 20000' >&5
await "$work/c.out" "dealDataSucCallback" 20
board_pid=$(pgrep -P "$c_pid" -f "$board" | head -1)
[ -n "$board_pid" ] || fail "no board process under C's host tool"
kill -TERM "$board_pid"
# Not our child: only its end can be waited for, not its code.
e2e_wait -l "$work/c.log" 30 "the end of C's board on SIGTERM" e2e_not e2e_alive "$board_pid"
grep -q "开始关闭链接" "$work/c.log" || fail "C's board did not close its session"
! grep -a "refused" "$work/c.log" || fail "C's close logged a refusal"
echo "PASS"

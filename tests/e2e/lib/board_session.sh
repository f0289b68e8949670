# Shared by the end-to-end scripts that drive real boards through the host tool's script mode
# (sourced after e2e_lib.sh, whose waiting rules hold here too). Each host NAME reads its script
# from $work/NAME.fifo, written through a file descriptor FD of the caller's, and writes its output
# to $work/NAME.out, its board's log to $work/NAME.log. A failure shows all of them.
#
#   e2e_require_board TOOL...         `build`, `host`, `board`; the TOOLs must be installed
#   e2e_require_mars                  the network library built; SKIP without Redis
#   e2e_begin_session                 `work`, `pids` (ended on exit with every host)
#   e2e_open_display GEOMETRY         Xvfb for the session (e2e_start_xvfb)
#   start_host NAME FD                a host with its board; `host_pid`, `host_pid_NAME`
#   e2e_register_host NAME FD PID     a host started otherwise, known to the helpers below
#   start_mars_peer NAME FD HOST SESSION NUMBER ROLE   a bare peer (mars_peer) in a session
#   join_board / open_board NAME FD NUMBER ROLE [X Y]   join `join`'s session (and place the window)
#   await FILE PATTERN SECONDS [PID]  a line in FILE; await_count FILE PATTERN COUNT SECONDS
#   await_board_window VAR NAME       the window of board NAME; place_board NAME X Y moves it there
#   red_pen FD, stroke WID TENTHS, draw WID TENTHS FD   the pen taken, then real pointer events
#   snapshot NAME FD FILE, await_red NAME FD MINIMUM [SECONDS]   snapshots and their red pixels
#   fail MESSAGE                      ends the test with every log

# Sets `build`, `host` and `board`; fails unless the programs are built and the TOOLs installed.
e2e_require_board() {  # tool...
    build=${WB_BUILD_DIR:?}
    host="$build/tools/host/wbhost"
    board="$build/src/whiteboard-board"
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (xvfb, xdotool, imagemagick)"; exit 1; }
    done
    [ -x "$host" ] && [ -x "$board" ] || { echo "wbhost or the board is not built"; exit 1; }
}

# Fails unless the stand-in network library is built; skips the test when Redis is not installed.
e2e_require_mars() {
    [ -f "$build/src/libTavrinMars.so" ] || { echo "the stand-in network library is not built"; exit 1; }
    if ! command -v redis-server >/dev/null || ! command -v redis-cli >/dev/null; then
        echo "SKIP: redis-server is not installed"
        exit 0
    fi
}

# Makes `work` and the `pids` to end on exit (hosts, servers, Xvfb); WB_E2E_KEEP keeps the files.
e2e_begin_session() {
    work=$(mktemp -d)
    pids=()
    host_fds=()
    declare -gA e2e_fd_name=() e2e_fd_host=()
    trap e2e_end_session EXIT
}
e2e_end_session() {
    local fd p
    for fd in "${host_fds[@]}"; do eval "exec $fd>&-" 2>/dev/null || true; done
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ -n "${WB_E2E_KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}

# Xvfb as e2e_start_xvfb starts it (GEOMETRY; the older FIRST LAST GEOMETRY is taken too), ended
# with the session.
e2e_open_display() {  # geometry
    e2e_start_xvfb "$@"
    pids+=("$xvfb_pid")
}

# What a failure shows of a board's log: the last `log_mars` lines of the network library's (none
# by default), then its last `log_tail` lines (30 by default).
e2e_board_log_excerpt() {
    if [ "${log_mars:-0}" -gt 0 ]; then grep -a "mars\]" "$1" | tail -"$log_mars" || true; fi
    tail -"${log_tail:-30}" "$1"
}
# Every failure of a session script shows each host's output and its board's log.
e2e_fail_more() {
    local out name
    for out in "$work"/*.out; do
        [ -f "$out" ] || continue
        name=$(basename "$out" .out)
        echo "--- host $name"; cat "$out"
        echo "--- board $name (tail)"; e2e_board_log_excerpt "$work/$name.log"
    done
}
fail() {
    e2e_fail "$*"
}
# Waits up to SECONDS for a line matching PATTERN in FILE; with PID, fails at once when it ends.
await() {  # file pattern seconds [pid]
    e2e_wait ${4:+-p "$4"} "$3" "a line '$2' in ${1##*/}" grep -aq -- "$2" "$1"
}
# Waits up to SECONDS until FILE holds at least COUNT lines matching PATTERN.
await_count() {  # file pattern count seconds
    e2e_wait "$4" "$3 lines '$2' in ${1##*/}" e2e_has_count "$1" "$2" "$3"
}
e2e_has_count() {  # file pattern count
    [ "$(grep -ac -- "$2" "$1" 2>/dev/null)" -ge "$3" ]
}

# Starts host NAME with its own board, its script written through descriptor FD; sets `host_pid`
# and `host_pid_NAME`.
start_host() {  # name fd
    mkfifo "$work/$1.fifo"
    "$host" --board "$board" --script - <"$work/$1.fifo" >"$work/$1.out" 2>"$work/$1.log" &
    host_pid=$!
    eval "exec $2>\"$work/$1.fifo\""
    e2e_register_host "$1" "$2" "$host_pid"
}
# Host NAME (pid PID, its script written through descriptor FD, its output in $work/NAME.out and
# its board's log in $work/NAME.log) is ended with the session; the helpers below know it by FD.
e2e_register_host() {  # name fd pid
    pids+=("$3")
    host_fds+=("$2")
    e2e_fd_name[$2]=$1
    e2e_fd_host[$2]=$3
    printf -v "host_pid_$1" %s "$3"
}
# Starts peer NAME, a bare participant without a board (mars_peer), in session SESSION on the
# Redis at HOST as NUMBER with ROLE, its commands written through descriptor FD (e.g. "send status
# JSON"), its output in $work/NAME.out; waits up to 30 s until it has joined.
start_mars_peer() {  # name fd host session number role
    mkfifo "$work/$1.fifo"
    "$build/src/mars_peer" "$build/src/libTavrinMars.so" "$3" "$4" "$5" "$6" \
        <"$work/$1.fifo" >"$work/$1.out" 2>"$work/$1.log" &
    local pid=$!
    pids+=($!)
    host_fds+=("$2")
    eval "exec $2>\"$work/$1.fifo\""
    e2e_wait_line -p "$pid" -l "$work/$1.log" 30 "$work/$1.out" '^status 7$'
}
# Tells host NAME to join its board (nickname NAME in capitals) to the session in `join`.
send_join() {  # name fd number role
    echo 'JoinWhiteBoard {"number":"'"$3"'","role":'"$4"',"nickName":"'"${1^^}"'",'"$join"'}' >&"$2"
}
# Starts host NAME and joins its board.
join_board() {  # name fd number role
    start_host "$1" "$2"
    send_join "$@"
}
# join_board, then waits up to 30 s for the session's data and moves the board's window to X,Y
# (setting wid_NAME). With `host_awaits_data` set, the host's script waits for the data as well.
open_board() {  # name fd number role x y
    join_board "$1" "$2" "$3" "$4"
    [ -z "${host_awaits_data:-}" ] || echo 'wait dealDataSucCallback true 20000' >&"$2"
    await "$work/$1.out" "dealDataSucCallback" 30 "$host_pid"
    place_board "$1" "$5" "$6"
}
# Boards A (the owner, NUMBER_A) and B (NUMBER_B) side by side, each in a window of its own.
open_two_boards() {  # number_a number_b
    open_board a 3 "$1" 0 0 0
    open_board b 4 "$2" 1 1920 0
    [ "$wid_b" != "$wid_a" ] || fail "board B has no window of its own"
}

# Sets VAR to the visible window of the board that host NAME started.
await_board_window() {  # var name [seconds]
    local parent="host_pid_$2"
    e2e_board_var=$1 e2e_board_parent=${!parent}
    e2e_wait -p "$e2e_board_parent" "${3:-60}" "the window of board ${2^^}" e2e_has_board_window
}
e2e_has_board_window() {
    e2e_board_pid=$(pgrep -P "$e2e_board_parent" -f "$board" | head -1) || true
    [ -n "$e2e_board_pid" ] || return 1
    e2e_window_var=$e2e_board_var
    e2e_has_window --pid "$e2e_board_pid"
}
# The window of the newest board process, printed (for $(...); scripts of their own use
# await_board_window or e2e_wait_window, which end the test with a reason).
board_window() {
    local wid="" pid
    pid=$(pgrep -n -f "^$board") || return 1
    e2e_wait_window wid 60 "" --pid "$pid" && echo "$wid"
}
# The window of the only board on the display, printed (as board_window).
sole_board_window() {
    local wid=""
    e2e_wait_window wid 60 "" --class whiteboard-board && echo "$wid"
}
# Moves board NAME's window to X,Y once it shows and sets wid_NAME, then waits until it is there.
place_board() {  # name x y
    local wid
    await_board_window wid "$1"
    xdotool windowmove "$wid" "$2" "$3"
    e2e_wait 30 "board ${1^^}'s window at $2,$3" e2e_window_at "$wid" "$2" "$3"
    printf -v "wid_$1" %s "$wid"
}
e2e_window_at() {  # wid x y
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    [ "$X" = "$2" ] && [ "$Y" = "$3" ]
}

# A stroke with real pointer events across the middle of window WID at height fraction TENTHS/10.
stroke() {  # wid tenths
    eval "$(xdotool getwindowgeometry --shell "$1")"
    local cx=$((X + WIDTH / 2)) cy=$((Y + HEIGHT * $2 / 10)) i
    xdotool mousemove "$((cx - 200))" "$cy"
    xdotool mousedown 1
    for i in $(seq 1 20); do
        xdotool mousemove "$((cx - 200 + i * 20))" "$((cy + (i % 2)))"
        sleep 0.02
    done
    xdotool mouseup 1
}
# The large red pen on the host writing to FD, taken by its board before anything follows (the
# pointer's events reach the board by another path than the host's commands).
red_pen() {  # fd
    local name=${e2e_fd_name[$1]:-} taken
    [ -n "$name" ] || fail "red_pen: no host writes to descriptor $1 (e2e_register_host)"
    taken=$(grep -ac "回调 type: tool_pen" "$work/$name.log" || true)
    echo 'tool_pen {"color":"#FF0000","size":"l","brush":"normal"}' >&"$1"
    e2e_wait -p "${e2e_fd_host[$1]}" 30 "board ${name^^} taking the red pen" \
        e2e_has_count "$work/$name.log" "回调 type: tool_pen" $((taken + 1))
}
# A red stroke across window WID at height fraction TENTHS/10; FD is its host's.
draw() {  # wid tenths fd
    red_pen "$3"
    stroke "$1" "$2"
}

# Board NAME's snapshot in FILE.
snapshot() {  # name fd file
    echo "SnapShot {\"filePath\":\"$3\"}" >&"$2"
    await "$work/$1.out" "snapShotSaveSucCallback.*$(basename "$3")" 30 "${e2e_fd_host[$2]:-}"
}
# Waits up to SECONDS (60 by default) until a snapshot of board NAME shows at least MINIMUM red
# pixels; its last snapshot is $work/NAME-last.png.
await_red() {  # name fd minimum [seconds]
    e2e_red_round=0
    e2e_wait -i 0.5 "${4:-60}" "board ${1^^} showing $3 red pixels" e2e_shows_red "$@"
}
e2e_shows_red() {  # name fd minimum
    e2e_red_round=$((e2e_red_round + 1))
    snapshot "$1" "$2" "$work/$1-$e2e_red_round.png"
    cp "$work/$1-$e2e_red_round.png" "$work/$1-last.png"
    e2e_wait_detail="its last snapshot has $(red_pixels "$work/$1-last.png")"
    [ "${e2e_wait_detail##* }" -ge "$3" ]
}

# Waits up to SECONDS until the host of each board NAME has had the session's data twice (it came
# back after losing it).
await_reconnected() {  # seconds name...
    local seconds=$1
    shift
    e2e_wait "$seconds" "the reconnection of $(echo "${@^^}") (the session's data a second time)" \
        e2e_all_reconnected "$@"
}
e2e_all_reconnected() {  # name...
    local name
    for name in "$@"; do
        e2e_has_count "$work/$name.out" dealDataSucCallback 2 || { e2e_wait_detail="${name^^} has not"; return 1; }
    done
}

# Fails with "MESSAGE by N pixels" unless the images FILE1 and FILE2 differ in at most 50 pixels.
expect_alike() {  # file1 file2 message
    local differ
    differ=$(compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 || true)
    [ "${differ%% *}" -le 50 ] 2>/dev/null || fail "$3 by $differ pixels"
}
# Board C joins as NUMBER below A and B once the session has gone through a loss; its snapshot must
# equal theirs.
late_joiner_matches() {  # number
    open_board c 5 "$1" 1 0 1200
    snapshot a 3 "$work/a-final.png"
    snapshot b 4 "$work/b-final.png"
    # Edges are smoothed slightly differently from board to board: the count only says it has arrived.
    await_red c 5 $(($(red_pixels "$work/a-final.png") * 95 / 100))
    local other
    for other in a b; do
        expect_alike "$work/c-last.png" "$work/$other-final.png" "the late joiner's snapshot differs from $other's"
    done
}

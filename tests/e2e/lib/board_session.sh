# Shared by the end-to-end scripts that drive real boards through the host tool's script mode
# (sourced after e2e_lib.sh). Each host NAME reads its script from $work/NAME.fifo, written through
# a file descriptor of the caller's, and writes its output to $work/NAME.out, its board's log to
# $work/NAME.log.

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
    trap e2e_end_session EXIT
}
e2e_end_session() {
    local fd p
    for fd in "${host_fds[@]}"; do eval "exec $fd>&-" 2>/dev/null || true; done
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ -n "${WB_E2E_KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}

# Xvfb as e2e_start_xvfb starts it (FIRST LAST GEOMETRY), ended with the session.
e2e_open_display() {  # first last geometry
    e2e_start_xvfb "$@" || exit 1
    pids+=("$xvfb_pid")
}

# What `fail` shows of a board's log: the last `log_mars` lines of the network library's (none by
# default), then its last `log_tail` lines (30 by default).
e2e_board_log_excerpt() {
    if [ "${log_mars:-0}" -gt 0 ]; then grep -a "mars\]" "$1" | tail -"$log_mars" || true; fi
    tail -"${log_tail:-30}" "$1"
}
fail() {
    echo "FAIL: $*"
    local out name
    for out in "$work"/*.out; do
        [ -f "$out" ] || continue
        name=$(basename "$out" .out)
        echo "--- host $name"; cat "$out"
        echo "--- board $name (tail)"; e2e_board_log_excerpt "$work/$name.log"
    done
    exit 1
}
# Waits up to SECONDS for a line matching PATTERN in FILE; with PID, fails at once when it ends.
await() {  # file pattern seconds [pid]
    for _ in $(seq $(($3 * 10))); do
        grep -q -- "$2" "$1" 2>/dev/null && return 0
        [ -z "${4:-}" ] || kill -0 "$4" 2>/dev/null || fail "the host tool ended early waiting for $2"
        sleep 0.1
    done
    fail "no '$2' in $1 within $3 s"
}

# Starts host NAME with its own board, its script written through descriptor FD; sets `host_pid`.
start_host() {  # name fd
    mkfifo "$work/$1.fifo"
    "$host" --board "$board" --script - <"$work/$1.fifo" >"$work/$1.out" 2>"$work/$1.log" &
    host_pid=$!
    pids+=($!)
    host_fds+=("$2")
    eval "exec $2>\"$work/$1.fifo\""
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
    await "$work/$1.out" "dealDataSucCallback" 30
    place_board "$1" "$5" "$6"
}
# Boards A (the owner, NUMBER_A) and B (NUMBER_B) side by side, each in a window of its own.
open_two_boards() {  # number_a number_b
    open_board a 3 "$1" 0 0 0
    open_board b 4 "$2" 1 1920 0
    [ "$wid_b" != "$wid_a" ] || fail "board B has no window of its own"
    sleep 1
}

# The window of the newest board process.
board_window() {
    local wid="" pid
    for _ in $(seq 100); do
        for pid in $(pgrep -n -f "^$board" || true); do
            wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
        done
        [ -n "$wid" ] && { echo "$wid"; return 0; }
        sleep 0.1
    done
    return 1
}
# The window of the only board on the display.
sole_board_window() {
    local wid=""
    for _ in $(seq 100); do
        wid=$(xdotool search --onlyvisible --class whiteboard-board 2>/dev/null | head -1 || true)
        [ -n "$wid" ] && { echo "$wid"; return 0; }
        sleep 0.1
    done
    return 1
}
# Moves the newest board's window, board NAME's, to X,Y and sets wid_NAME.
place_board() {  # name x y
    local wid
    wid=$(board_window) || fail "no window of board ${1^^}"
    xdotool windowmove "$wid" "$2" "$3"
    printf -v "wid_$1" %s "$wid"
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
# The large red pen on the host writing to FD.
red_pen() {  # fd
    echo 'tool_pen {"color":"#FF0000","size":"l","brush":"normal"}' >&"$1"
}
# A red stroke across window WID at height fraction TENTHS/10; FD is its host's.
draw() {  # wid tenths fd
    red_pen "$3"
    sleep 0.5
    stroke "$1" "$2"
}

# Board NAME's snapshot in FILE.
snapshot() {  # name fd file
    echo "SnapShot {\"filePath\":\"$3\"}" >&"$2"
    await "$work/$1.out" "snapShotSaveSucCallback.*$(basename "$3")" 20
}
# Waits until the snapshot of board NAME shows at least MINIMUM red pixels, over ATTEMPTS snapshots
# (30 by default) half a second apart; its last file is $work/NAME-last.png.
await_red() {  # name fd minimum [attempts]
    local attempt
    for attempt in $(seq 1 "${4:-30}"); do
        snapshot "$1" "$2" "$work/$1-$attempt.png"
        cp "$work/$1-$attempt.png" "$work/$1-last.png"
        [ "$(red_pixels "$work/$1-$attempt.png")" -ge "$3" ] && return 0
        sleep 0.5
    done
    fail "board $1 never showed $3 red pixels (its last snapshot: $(red_pixels "$work/$1-last.png"))"
}

# Waits up to TENTHS tenths of a second until the host of each board NAME has had the session's
# data twice (it came back after losing it).
await_reconnected() {  # tenths name...
    local tenths=$1 name all
    shift
    for _ in $(seq "$tenths"); do
        all=1
        for name in "$@"; do
            [ "$(grep -c 'dealDataSucCallback' "$work/$name.out")" -ge 2 ] || { all=0; break; }
        done
        [ "$all" = 1 ] && break
        sleep 0.1
    done
    for name in "$@"; do
        [ "$(grep -c 'dealDataSucCallback' "$work/$name.out")" -ge 2 ] || fail "${name^^} did not reconnect"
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
    sleep 1
    snapshot a 3 "$work/a-final.png"
    snapshot b 4 "$work/b-final.png"
    # Edges are smoothed slightly differently from board to board: the count only says it has arrived.
    await_red c 5 $(($(red_pixels "$work/a-final.png") * 95 / 100))
    local other
    for other in a b; do
        expect_alike "$work/c-last.png" "$work/$other-final.png" "the late joiner's snapshot differs from $other's"
    done
}

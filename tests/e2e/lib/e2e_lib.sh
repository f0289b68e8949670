# Shared by the end-to-end scripts (sourced, not run: only tests/e2e/*.sh become tests).
#
# Waiting. A script never polls in a loop of its own and never sleeps in the hope that something
# has come up: it waits through these helpers. Each checks its condition until one deadline; on the
# deadline the test fails with "FAIL: <what> did not come up within N s" and the log of the process
# that should have brought it. The deadlines are generous (a busy 2-core machine); a test that
# passes never waits for one.
#
#   e2e_wait [-p PID] [-l LOG]... [-i INTERVAL] SECONDS WHAT COMMAND [ARG...]
#       Runs COMMAND every INTERVAL (0.1 s) until it succeeds. Fails the test when SECONDS have
#       passed, or at once when process PID has ended without the condition holding; each LOG (a
#       file) is shown below the FAIL line. WHAT names the thing waited for ("the Redis server on
#       port 6390"). COMMAND may set `e2e_wait_detail` to say how far it got (shown on failure).
#   e2e_wait_line [-p PID] [-l LOG]... SECONDS FILE PATTERN
#       A line matching PATTERN (grep's basic syntax) in FILE; FILE itself is shown on failure.
#   e2e_wait_gone [-l LOG]... SECONDS WHAT COMMAND [ARG...]
#       Until COMMAND fails (a server stopped, a window closed, a port freed).
#   e2e_wait_exit PID SECONDS WHAT [LOG]
#       Until process PID (a child of the script) has ended; sets `code` to its exit status.
#       e2e_wait_code PID [SECONDS] is the same for a process the failure need not name further.
#   e2e_wait_window VAR SECONDS LOG (--pid PID | --class CLASS | --name NAME)
#       Until a visible window of that process (or class, or title) is on $DISPLAY; sets VAR to its id.
#   e2e_wait_redis PORT SECONDS [LOG]
#       Until a Redis server answers PING on the loopback PORT.
#
# Windows: e2e_close_window WID asks a window to close as its close button would.
#
# Starting things (each fails the test with its log when it does not come up):
#   e2e_start_xvfb GEOMETRY           Xvfb on a free display (e.g. 1920x1080x24): `display`,
#                                     `xvfb_pid`, DISPLAY exported, QT_QPA_PLATFORM dropped.
#   e2e_start_redis DIR [PORT]        redis-server as the embedded default runs it: `port`,
#                                     `redis_pid` (also appended to the caller's `pids`).
#   e2e_start_http DIR                the tests' loopback HTTP server: `http_port`, `http_pid`
#                                     (also appended to `pids`).
#   e2e_free_port                     prints a free loopback port.
#
# Failing: e2e_fail MESSAGE [LOG...] prints "FAIL: MESSAGE" and the logs, then runs the script's
# `e2e_fail_more` when it defines one (board_session.sh does: every host's output and board log),
# and exits 1. Call the helpers in the script's own shell, not inside $(...): they set variables
# and end the test, which a subshell cannot.
#
# Each helper that needs a folder for its logs uses `work` (set by the script, e.g. mktemp -d).

# The last LINES (40 by default) of each LOG, under a header naming it.
e2e_show_logs() {  # log...
    local log
    for log in "$@"; do
        [ -n "$log" ] || continue
        if [ -f "$log" ]; then
            echo "--- ${log##*/} (last ${e2e_log_lines:-40} lines)"
            tail -n "${e2e_log_lines:-40}" "$log"
        else
            echo "--- ${log##*/}: no such file"
        fi
    done
}

e2e_fail() {  # message [log...]
    # Inside $(...) what is said goes to the test's log, not into the caller's variable.
    [ "$BASH_SUBSHELL" -eq 0 ] || exec 1>&2
    echo "FAIL: $1"
    shift
    e2e_show_logs "$@"
    if declare -F e2e_fail_more >/dev/null; then e2e_fail_more || true; fi
    exit 1
}

# Microseconds since the epoch, without a process.
e2e_now_us() {
    e2e_now=${EPOCHREALTIME//[!0-9]/}
}

e2e_wait() {  # [-p pid] [-l log]... [-i interval] seconds what command [arg...]
    # Its locals are prefixed: the command may set a variable of the caller's of any plain name.
    local e2e_w_pid="" e2e_w_logs=() e2e_w_interval=0.1 e2e_w_seconds e2e_w_what e2e_w_deadline
    while [ $# -gt 0 ]; do
        case "$1" in
            -p) e2e_w_pid=$2; shift 2 ;;
            -l) e2e_w_logs+=("$2"); shift 2 ;;
            -i) e2e_w_interval=$2; shift 2 ;;
            *) break ;;
        esac
    done
    e2e_w_seconds=$1 e2e_w_what=$2
    shift 2
    e2e_wait_detail=""
    e2e_now_us
    e2e_w_deadline=$((e2e_now + e2e_w_seconds * 1000000))
    while true; do
        "$@" && return 0
        if [ -n "$e2e_w_pid" ] && ! kill -0 "$e2e_w_pid" 2>/dev/null; then
            # It may have brought the thing just before it ended.
            "$@" && return 0
            e2e_fail "$e2e_w_what did not come up: process $e2e_w_pid ended first${e2e_wait_detail:+ ($e2e_wait_detail)}" \
                "${e2e_w_logs[@]}"
        fi
        e2e_now_us
        [ "$e2e_now" -lt "$e2e_w_deadline" ] ||
            e2e_fail "$e2e_w_what did not come up within $e2e_w_seconds s${e2e_wait_detail:+ ($e2e_wait_detail)}" \
                "${e2e_w_logs[@]}"
        sleep "$e2e_w_interval"
    done
}

e2e_alive() { kill -0 "$1" 2>/dev/null; }
e2e_wait_gone() {  # [-l log]... seconds what command [arg...]
    local logs=()
    while [ "$1" = -l ]; do logs+=(-l "$2"); shift 2; done
    local seconds=$1 what=$2
    shift 2
    e2e_wait "${logs[@]}" "$seconds" "the end of $what" e2e_not "$@"
}
e2e_not() { ! "$@"; }

e2e_wait_line() {  # [-p pid] [-l log]... seconds file pattern
    local opts=()
    while [ "$1" = -p ] || [ "$1" = -l ]; do opts+=("$1" "$2"); shift 2; done
    e2e_wait "${opts[@]}" -l "$2" "$1" "a line '$3' in ${2##*/}" grep -aq -- "$3" "$2"
}

e2e_wait_exit() {  # pid seconds what [log]
    e2e_wait -l "${4:-}" "$2" "the end of $3" e2e_not e2e_alive "$1"
    code=0
    wait "$1" || code=$?
}

e2e_wait_window() {  # var seconds log (--pid pid | --class class | --name name)
    e2e_window_var=$1
    e2e_wait -l "$3" "$2" "a window (${4#--} $5) on $DISPLAY" e2e_has_window "$4" "$5"
}
e2e_has_window() {  # --pid pid | --class class | --name name
    # No local of its own: the caller's variable may have any name.
    e2e_found_window=$(xdotool search --onlyvisible "$1" "$2" 2>/dev/null | head -1) || true
    [ -n "$e2e_found_window" ] || return 1
    printf -v "$e2e_window_var" %s "$e2e_found_window"
}

# Asks window WID to close as a window manager does when its close button is pressed: the
# WM_DELETE_WINDOW message (xdotool's windowclose destroys the window instead, which no program
# takes as a request to close).
e2e_close_window() {  # wid
    python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
display = x.XOpenDisplay(None)
if not display:
    sys.exit("e2e_close_window: cannot open the display")
event = XEvent()
event.xclient.type = 33  # ClientMessage
event.xclient.window = int(sys.argv[1], 0)
event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(display, event.xclient.window, 0, 0, ctypes.byref(event))
x.XCloseDisplay(display)  # sends what is queued
PY
}

# Xvfb picks the first free display itself and says which once it takes connections (-displayfd),
# so nothing probes it: a probing client's disconnect used to reset a fresh server just as the board
# connected. -noreset keeps it from resetting when any later last client leaves.
e2e_start_xvfb() {  # geometry (or first last geometry, as before: the range is no longer needed)
    local geometry=${3:-$1}
    : "${work:?e2e_start_xvfb needs a work folder}"
    : >"$work/xvfb.display"
    Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp -noreset 3>"$work/xvfb.display" \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    e2e_wait -p "$xvfb_pid" -l "$work/xvfb.log" 30 "Xvfb (screen $geometry)" grep -qx '[0-9][0-9]*' "$work/xvfb.display"
    display=":$(head -1 "$work/xvfb.display")"
    export DISPLAY=$display
    unset QT_QPA_PLATFORM
}

# A free loopback port.
e2e_free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' \
        2>/dev/null || echo $((20000 + RANDOM % 20000))
}

e2e_redis_answers() {  # port [host]
    redis-cli -h "${2:-127.0.0.1}" -p "$1" ping 2>/dev/null | grep -q PONG
}
e2e_wait_redis() {  # port seconds [log]
    e2e_wait -l "${3:-}" "$2" "the Redis server on port $1" e2e_redis_answers "$1"
}

# Starts a redis-server as the embedded default runs it (an append-only file in DIR/redis-data) on
# a free loopback port, or on PORT when given, and waits until it answers; sets `port` and
# `redis_pid` and appends the server's pid to the caller's `pids` array.
e2e_start_redis() {
    local dir=$1
    port=${2:-$(e2e_free_port)}
    mkdir -p "$dir/redis-data"
    redis-server --port "$port" --bind 127.0.0.1 --save '' --appendonly yes --appendfsync everysec \
        --dir "$dir/redis-data" >>"$dir/redis.log" 2>&1 &
    redis_pid=$!
    pids+=($!)
    e2e_wait -p "$redis_pid" -l "$dir/redis.log" 30 "the Redis server on port $port" e2e_redis_answers "$port"
}

# Starts the tests' loopback HTTP server (tests/support/loopback_http_main.cpp, built with the
# tests; `build` must be set) and waits until it listens; sets `http_port` and `http_pid` and
# appends the pid to the caller's `pids`. Its routes are listed in its source.
e2e_start_http() {  # dir
    local dir=$1
    [ -x "$build/tests/loopback_http" ] || e2e_fail "the loopback HTTP server is not built ($build/tests/loopback_http)"
    "$build/tests/loopback_http" >"$dir/http.out" 2>"$dir/http.log" &
    http_pid=$!
    pids+=($!)
    e2e_wait_line -p "$http_pid" -l "$dir/http.log" 30 "$dir/http.out" '^port [0-9][0-9]*$'
    http_port=$(sed -n 's/^port //p' "$dir/http.out")
}

# The number of pure red pixels (within 25 %) in the image FILE.
red_pixels() {
    convert "$1" -alpha off -fuzz 25% -fill black +opaque "#FF0000" -fill white -opaque "#FF0000" \
        -colorspace gray -format "%[fx:round(mean*w*h)]" info:
}

# Waits up to SECONDS (120 by default) for the process PID, a child of the script, to end and sets
# `code` to its exit status (without ending a `set -e` script).
e2e_wait_code() {  # pid [seconds]
    e2e_wait_exit "$1" "${2:-120}" "process $1"
}

# Under `set -e` a command that fails outside a condition ends the script without a word (a write
# to a peer that has gone, a request that timed out): the log says which command it was. Inside
# $(...) bash drops -e, and a failure there ends nothing: it is not reported.
if [[ $- == *e* ]]; then
    set -E
    trap 'e2e_status=$? e2e_line=$LINENO; [[ $- != *e* ]] ||
        echo "FAIL: ${BASH_SOURCE[0]##*/} line $e2e_line: \"$BASH_COMMAND\" ended with status $e2e_status" >&2' ERR
fi

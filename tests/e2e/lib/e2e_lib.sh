# Shared by the end-to-end scripts (sourced, not run: only tests/e2e/*.sh become tests).

# Starts Xvfb on the first free display in FIRST..LAST with the screen GEOMETRY (e.g. 1920x1080x24);
# sets `display` and `xvfb_pid`, exports DISPLAY and drops QT_QPA_PLATFORM so Qt uses the server.
e2e_start_xvfb() {
    local first=$1 last=$2 geometry=$3 n
    display=""
    xvfb_pid=""
    for n in $(seq "$first" "$last"); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            # -noreset: the last client to go (a window manager, a board) does not reset the server.
            Xvfb ":$n" -screen 0 "$geometry" -nolisten tcp -noreset >/dev/null 2>&1 &
            xvfb_pid=$!
            sleep 0.5
            if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
            xvfb_pid=""
        fi
    done
    [ -n "$display" ] || { echo "FAIL: no free display for Xvfb"; return 1; }
    export DISPLAY=$display
    unset QT_QPA_PLATFORM
}

# A free loopback port.
e2e_free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' \
        2>/dev/null || echo $((20000 + RANDOM % 20000))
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
    for _ in $(seq 100); do redis-cli -p "$port" ping 2>/dev/null | grep -q PONG && break; sleep 0.1; done
    redis-cli -p "$port" ping | grep -q PONG || { echo "FAIL: redis-server did not start"; return 1; }
}

# The number of pure red pixels (within 25 %) in the image FILE.
red_pixels() {
    convert "$1" -alpha off -fuzz 25% -fill black +opaque "#FF0000" -fill white -opaque "#FF0000" \
        -colorspace gray -format "%[fx:round(mean*w*h)]" info:
}

# Waits for the process PID and sets `code` to its exit status (without ending a `set -e` script).
e2e_wait_code() {
    code=0
    wait "$1" || code=$?
}

# Waits up to SECONDS until COMMAND [ARG...] succeeds, trying every tenth of a second; else fails
# (through the caller's `fail` when it has one) naming WHAT did not come. The last try runs with
# `e2e_last_try` set, so COMMAND may say what it saw instead.
e2e_await() {  # seconds what command [arg...]
    local seconds=$1 what=$2 _
    shift 2
    for _ in $(seq $((seconds * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    e2e_last_try=1 "$@" && return 0
    if declare -F fail >/dev/null; then fail "no $what within $seconds s"; fi
    echo "FAIL: no $what within $seconds s"
    exit 1
}

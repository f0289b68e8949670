#!/usr/bin/env bash
# The host tool reading its script from standard input is terminated, and its input closes while it
# ends (as a test harness closes both at once): it must end with the signal's code, never crash.
# The board it started takes a moment to end, which is when the input used to reach the script
# after the script was gone. Repeated, since the crash came about one time in three.
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
build=${WB_BUILD_DIR:?}
host="$build/tools/host/wbhost"
[ -x "$host" ] || { echo "wbhost is not built"; exit 1; }
rounds=${WB_ROUNDS:-10}

work=$(mktemp -d)
host_pid=""
cleanup() {
    exec 3>&- 2>/dev/null || true
    [ -n "$host_pid" ] && kill -KILL "$host_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A stand-in board: no window, no channel; it says it runs, and ends 0.3 s after it is told to.
cat >"$work/board" <<'BOARD'
#!/usr/bin/env bash
trap 'sleep 0.3; exit 0' TERM
: >"$WB_STAND_IN_STARTED"
for _ in $(seq 200); do sleep 0.05; done
BOARD
chmod +x "$work/board"

crashes=0
for round in $(seq "$rounds"); do
    rm -f "$work/in" "$work/started"
    mkfifo "$work/in"
    WB_STAND_IN_STARTED="$work/started" "$host" --board "$work/board" --connect-timeout 30000 --script - <"$work/in" >"$work/out.log" \
        2>"$work/err.log" &
    host_pid=$!
    exec 3>"$work/in"
    echo "tool_undo" >&3
    # The tool starts the board once it handles signals; its input reader follows at once, and the
    # signal is meant to find it running (a later one finds it too: the test holds either way).
    e2e_wait -p "$host_pid" -l "$work/err.log" 60 "the stand-in board of the host tool" test -e "$work/started"
    sleep 0.2
    kill -TERM "$host_pid"
    sleep 0.05
    exec 3>&-
    e2e_wait_exit "$host_pid" 60 "the terminated host tool" "$work/err.log"
    host_pid=""
    if [ "$code" -ne 130 ]; then
        crashes=$((crashes + 1))
        echo "round $round: the host tool ended with $code"
        tail -5 "$work/err.log"
    fi
done
[ "$crashes" -eq 0 ] || e2e_fail "$crashes of $rounds rounds did not end cleanly"
echo "PASS: $rounds rounds"

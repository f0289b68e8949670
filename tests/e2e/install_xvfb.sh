#!/usr/bin/env bash
# The build installed into a temporary prefix and used as a host application would use it: the
# installed host tool starts the installed board beside it, which loads the installed network
# library without being told where it is, joins a session on a Redis server, takes a stroke drawn
# with real pointer events under Xvfb and writes a snapshot that shows it. The Debian package of
# the same build declares its dependencies and holds the same files.
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
source "$(dirname "$0")/lib/board_session.sh"
e2e_require_board Xvfb xdotool convert cmake cpack dpkg-deb dpkg-shlibdeps file
e2e_require_mars
e2e_begin_session
log_tail=40

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
host="$prefix/bin/wbhost"
board="$prefix/bin/whiteboard-board"
library=$(find "$prefix" -name libTavrinMars.so -path '*/whiteboard/*')
for file in "$host" "$board" "$library" "$prefix/share/doc/whiteboard/host-channel.md" \
    "$prefix/share/doc/whiteboard/README.md"; do
    [ -f "$file" ] || fail "not installed: $file"
done
# Nothing points the installed programs back into the build.
unset TAVRIN_MARS_LIBRARY WB_BOARD

e2e_start_redis "$work" || exit 1
e2e_open_display 121 199 1920x1080x24
mkfifo "$work/a.fifo"
(cd "$work" && "$host" --script - <"$work/a.fifo" >"$work/a.out" 2>"$work/a.log") &
host_pid=$!
pids+=($!)
exec 3>"$work/a.fifo"
host_fds+=(3)
echo 'JoinWhiteBoard {"number":"1001","role":0,"nickName":"I","sessionId":"e2e-install","owerNumber":"1001","isInfinity":0,"marsHost":"127.0.0.1:'"$port"'"}' >&3
echo 'wait dealDataSucCallback true 20000' >&3
red_pen 3
await "$work/a.out" "dealDataSucCallback" 30 "$host_pid"
! grep -a "捕获到异常" "$work/a.log" || fail "the installed board could not open its network library"

wid=$(sole_board_window) || fail "no board window"
sleep 1
stroke "$wid" 5
cat >&3 <<LINES
wait undoEnableCompleteCallback true 20000
SnapShot {"filePath":"$work/drawn.png"}
wait snapShotSaveSucCallback $work/drawn.png 20000
LINES
exec 3>&-
e2e_wait_code "$host_pid"
[ "$code" -eq 0 ] || fail "the script ended with $code"
drawn=$(red_pixels "$work/drawn.png")
echo "red pixels in the snapshot: $drawn"
[ "$drawn" -gt 300 ] || fail "the stroke is not in the snapshot ($drawn red pixels)"
redis-cli -p "$port" xrange 'wb:{e2e-install}:log' - + | grep -q '"points"' || fail "the stroke never reached the session"

# The package of a sanitizer build takes a minute to make and proves nothing more.
if grep -q "^WB_SANITIZE:BOOL=ON" "$build/CMakeCache.txt"; then
    echo "PASS (the package is checked in the plain build)"
    exit 0
fi
(cd "$work" && cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake") >"$work/cpack.log" 2>&1 ||
    { tail -30 "$work/cpack.log"; fail "cpack -G DEB"; }
deb=$(ls "$work"/package/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libqt6widgets6 libqt6network6 libhiredis libc6; do
    grep -q "$package" <<<"$depends" || fail "the package does not depend on $package"
done
dpkg-deb -f "$deb" Recommends | grep -q redis-server || fail "the package does not recommend redis-server"
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/whiteboard-board ./usr/bin/wbhost "./usr/${library#"$prefix"/}" \
    ./usr/share/doc/whiteboard/host-channel.md; do
    grep -q " $file\$" <<<"$contents" || fail "the package does not hold $file"
done
echo "PASS"

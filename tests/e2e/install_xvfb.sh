#!/usr/bin/env bash
# The build installed into a temporary prefix and used as a host application would use it: the
# installed host tool starts the installed board beside it, which loads the installed network
# library without being told where it is, joins a session on a Redis server, takes a stroke drawn
# with real pointer events under Xvfb and writes a snapshot that shows it. The Debian package of
# the same build declares its dependencies, holds the same files with its copyright, changelog and
# manual pages, has hardened and stripped programs, and passes lintian when it is installed. The
# installed README's and documents' links lead to installed files.
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
source "$(dirname "$0")/lib/board_session.sh"
e2e_require_board Xvfb xdotool convert cmake cpack dpkg-deb dpkg-shlibdeps file readelf
e2e_require_mars
e2e_begin_session
log_tail=40

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
host="$prefix/bin/wbhost"
board="$prefix/bin/whiteboard-board"
library=$(find "$prefix" -name libTavrinMars.so -path '*/whiteboard/*')
for file in "$host" "$board" "$library" "$prefix/share/doc/whiteboard/docs/host-channel.md" \
    "$prefix/share/doc/whiteboard/README.md"; do
    [ -f "$file" ] || fail "not installed: $file"
done
# Every relative link of the README and the documents in the documents' folder DIR names a file there.
links_resolve() {  # dir
    local document target checked=0
    for document in "$1/README.md" "$1"/docs/*.md; do
        while read -r target; do
            target=${target%%#*}
            [ -n "$target" ] || continue
            [ -e "$(dirname "$document")/$target" ] || fail "${document#"$1"/} links $target, which is not installed"
            checked=$((checked + 1))
        done < <(grep -o '\]([^)[:space:]]*)' "$document" | sed 's/^](//; s/)$//' | grep -vE '^(https?:|mailto:|#)' || true)
    done
    [ "$checked" -gt 0 ] || fail "no link found in the documents in $1"
    echo "links: $checked resolve in ${1#"$work"/}"
}
links_resolve "$prefix/share/doc/whiteboard"
# Nothing points the installed programs back into the build.
unset TAVRIN_MARS_LIBRARY WB_BOARD

e2e_start_redis "$work" || exit 1
e2e_open_display 1920x1080x24
mkfifo "$work/a.fifo"
(cd "$work" && exec "$host" --script - <"$work/a.fifo" >"$work/a.out" 2>"$work/a.log") &
host_pid=$!
exec 3>"$work/a.fifo"
e2e_register_host a 3 "$host_pid"
echo 'JoinWhiteBoard {"number":"1001","role":0,"nickName":"I","sessionId":"e2e-install","owerNumber":"1001","isInfinity":0,"marsHost":"127.0.0.1:'"$port"'"}' >&3
echo 'wait dealDataSucCallback true 20000' >&3
red_pen 3
await "$work/a.out" "dealDataSucCallback" 30 "$host_pid"
! grep -a "捕获到异常" "$work/a.log" || fail "the installed board could not open its network library"

await_board_window wid a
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
    ./usr/share/doc/whiteboard/docs/host-channel.md ./usr/share/doc/whiteboard/copyright \
    ./usr/share/doc/whiteboard/changelog.gz ./usr/share/man/man1/wbhost.1.gz \
    ./usr/share/man/man1/whiteboard-board.1.gz; do
    grep -q " $file\$" <<<"$contents" || fail "the package does not hold $file"
done
# The library lies in a folder of its own, where ldconfig does not look: no maintainer scripts.
! dpkg-deb -I "$deb" | grep -qE ' (postinst|postrm)$' || fail "the package has maintainer scripts"

# The packaged programs are stripped and hardened: position-independent, full RELRO (relocations
# read-only once bound, all bound at start), the stack protector and the checked buffer functions.
dpkg-deb -x "$deb" "$work/unpacked"
links_resolve "$work/unpacked/usr/share/doc/whiteboard"
# The notices of what is compiled in ship with the programs.
for notice in "Niels Lohmann" "G-Truc Creation" "Daniel Lemire" "Permission is hereby granted" \
    "/usr/share/common-licenses/Apache-2.0" "/usr/share/common-licenses/LGPL-3"; do
    grep -qF "$notice" "$work/unpacked/usr/share/doc/whiteboard/copyright" || fail "the copyright file lacks '$notice'"
done
for elf in "$work/unpacked/usr/bin/whiteboard-board" "$work/unpacked/usr/bin/wbhost" \
    "$work/unpacked/usr/${library#"$prefix"/}"; do
    name=${elf##*/}
    readelf -h "$elf" | grep -q 'Type: *DYN' || fail "$name is not position-independent"
    readelf -l "$elf" | grep -q GNU_RELRO || fail "$name has no RELRO segment"
    readelf -d "$elf" | grep -qE 'BIND_NOW|FLAGS.*NOW' || fail "$name is not linked with -z now"
    ! readelf -S "$elf" | grep -q '\.symtab' || fail "$name is not stripped"
    symbols=$(readelf --dyn-syms -W "$elf")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$name is not built with the stack protector"
    grep -q '__[a-z]*_chk@' <<<"$symbols" || fail "$name uses no checked buffer function (_FORTIFY_SOURCE)"
done

# Debian's package checker finds no error and no warning (informational tags may stay).
if command -v lintian >/dev/null; then
    lintian --fail-on error,warning --info "$deb" >"$work/lintian.log" 2>&1 ||
        { cat "$work/lintian.log"; fail "lintian reports errors or warnings"; }
    echo "lintian:"; sed 's/^/  /' "$work/lintian.log"
else
    echo "lintian is not installed: the package is not checked by it"
fi
echo "PASS"

#!/usr/bin/env bash
# The host tool's help and version on a machine without a display: they print and exit cleanly; a
# command line in error is answered as such, not with a missing display.
set -euo pipefail
host="${WB_BUILD_DIR:?}/tools/host/wbhost"
[ -x "$host" ] || { echo "wbhost is not built"; exit 1; }
bare() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$host" "$@" 2>&1; }

for option in -h --help --help-all; do
    out=$(bare "$option") || { echo "FAIL: wbhost $option ended with $?: $out"; exit 1; }
    grep -q "^Usage: " <<<"$out" && grep -q -- "--script" <<<"$out" || { echo "FAIL: wbhost $option: $out"; exit 1; }
done
for option in -v --version; do
    out=$(bare "$option") || { echo "FAIL: wbhost $option ended with $?: $out"; exit 1; }
    grep -Eq "^wbhost [0-9]+\.[0-9]+\.[0-9]+$" <<<"$out" || { echo "FAIL: wbhost $option: $out"; exit 1; }
done
for args in "--bogus" "--connect-timeout"; do
    if out=$(bare $args); then echo "FAIL: wbhost $args succeeded: $out"; exit 1; fi
    grep -Eq "Unknown option|Missing value" <<<"$out" && ! grep -qi "display" <<<"$out" ||
        { echo "FAIL: wbhost $args: $out"; exit 1; }
done
echo "PASS"

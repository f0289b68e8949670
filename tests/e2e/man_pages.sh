#!/usr/bin/env bash
# The manual pages render without a warning and list what the programs take: every option that
# `wbhost --help` prints is in wbhost.1 and every option wbhost.1 names is in the help; the
# environment variables whiteboard-board.1 names are read by the code (or by Qt, or the C library).
set -euo pipefail
source "$(dirname "$0")/lib/e2e_lib.sh"
build=${WB_BUILD_DIR:?}
source_dir=${WB_SOURCE_DIR:?}
pages="$source_dir/packaging"
fail() { echo "FAIL: $*"; exit 1; }
command -v man >/dev/null || { echo "SKIP: man is not installed"; exit 0; }

for page in wbhost.1 whiteboard-board.1; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$pages/$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
    gz="$build/packaging/$page.gz"
    [ -f "$gz" ] && cmp -s <(gzip -dc "$gz") "$pages/$page" || fail "$gz is not the compressed $page"
done

# Long options as the help prints them ("  -h, --help", "  --socket <NAME>").
help_options=$(QT_QPA_PLATFORM=offscreen "$build/tools/host/wbhost" --help | grep -oE '^ +(-[a-zA-Z?], )?--[a-z-]+' |
    grep -oE -- '--[a-z-]+' | sort -u)
[ -n "$help_options" ] || fail "wbhost --help printed no options"
# In the page an option is written as \-\-name at the start of a .B/.BR/.BI line.
page_options=$(grep -E '^\.B[IR]? ' "$pages/wbhost.1" | grep -oE '\\-\\-[a-z\\-]+' | sed 's/\\//g' | grep -v -- '^--$' | sort -u)
missing=$(comm -23 <(echo "$help_options") <(echo "$page_options"))
[ -z "$missing" ] || fail "wbhost.1 lacks: $missing"
stale=$(comm -13 <(echo "$help_options") <(echo "$page_options"))
[ -z "$stale" ] || fail "wbhost.1 names options wbhost does not take: $stale"

for variable in $(sed -n '/^\.SH ENVIRONMENT/,/^\.SH /p' "$pages/whiteboard-board.1" | sed -n 's/^\.B \([A-Z_]*\)$/\1/p'); do
    case "$variable" in
        TMPDIR | QT_QPA_PLATFORM) ;;  # read by Qt (the temporary directory, the platform plug-in)
        *) grep -rq "\"$variable\"" "$source_dir/src" "$source_dir/native/src" || fail "whiteboard-board.1 names $variable, which nothing reads" ;;
    esac
done
echo "PASS"

#!/usr/bin/env bash
# The layering check itself: on a small source tree it passes the allowed includes and fails on
# each kind of forbidden one (model folder above the model, platform/ into the board, background
# drawables into the screen), so a broken check cannot pass the real tree silently.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

tree() {
    rm -rf "$work/src"
    mkdir -p "$work/src"/{action,model,page,platform,ui,painter/custom_painter}
    : >"$work/src/ui/screen.h"
    : >"$work/src/model/value.h"
    : >"$work/src/platform/clock.h"
    echo '#include "platform/clock.h"' >"$work/src/painter/custom_painter/dot_drawable.h"
    printf '#include "model/value.h"\n#include "painter/custom_painter/dot_drawable.h"\n' \
        >"$work/src/page/f_page.cpp"
    echo '#include "clock.h"' >"$work/src/platform/clock.cpp"
}

expect() {
    local want="$1" name="$2" out rc=0
    out="$(WB_SOURCE_DIR="$work" bash "$here/layering.sh" 2>&1)" || rc=$?
    if [[ "$want" == ok && $rc -ne 0 ]] || [[ "$want" != ok && ( $rc -eq 0 || "$out" != *"$want"* ) ]]; then
        echo "layering self-test failed: $name (exit $rc): $out" >&2
        exit 1
    fi
}

tree
expect ok "a clean tree with the allowed page include"

tree
echo '#include "../ui/screen.h"' >"$work/src/action/a.cpp"
expect "action/a.cpp includes ui/screen.h" "a model folder including the screen"

tree
echo '#include "model/value.h"' >>"$work/src/platform/clock.cpp"
expect "platform/clock.cpp includes model/value.h" "platform/ including the board"

tree
echo '#include "ui/screen.h"' >>"$work/src/painter/custom_painter/dot_drawable.h"
expect "painter/custom_painter/dot_drawable.h includes ui/screen.h" "a background drawable including the screen"

tree
echo '#include "painter/custom_painter/dot_drawable.h"' >"$work/src/action/b.cpp"
expect "action/b.cpp includes painter/custom_painter/dot_drawable.h" "an include outside the allow-list"

tree
mkdir -p "$work/src/painter/f_action_drawer"
echo '#include "ui/f_whiteboard_painter.h"' >"$work/src/painter/f_action_drawer/d.cpp"
expect "painter/f_action_drawer/d.cpp:1" "a drawer including the painter"

echo "layering self-test: ok"

#!/usr/bin/env bash
# Fails when a lower folder of src/ includes a higher one: model code stays free of the painter and
# the screen, and platform/ stays free of the board, so each can be built and tested below the rest.
set -euo pipefail
src="${WB_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/src"

model_dirs="model graphic action message page parser"
model_forbidden="painter ui app plugins mars api utils"

# Known exceptions; an entry is "including-file -> included-file".
# The background drawables sit with the other background painters in painter/custom_painter, yet
# they are model values, made, saved and loaded with the page: the page and its codecs include them.
# They draw with QPainter only and include nothing above the model themselves.
allowed=(
    "page/f_page.cpp -> painter/custom_painter/*"
    "page/f_page_background_extension.cpp -> painter/custom_painter/*"
    "parser/page/bg/* -> painter/custom_painter/*"
    "parser/page/f_page_loader.cpp -> painter/custom_painter/*"
    "parser/f_simple_loader4_remote.cpp -> painter/custom_painter/*"
)

is_allowed() {
    local pair="$1" entry
    for entry in "${allowed[@]}"; do
        # shellcheck disable=SC2053  # entries are glob patterns on purpose
        [[ "$pair" == $entry ]] && return 0
    done
    return 1
}

# Folds "a/b/../c" into "a/c" without a process per include (the tree has thousands of them).
normalise() {
    local IFS=/ part out=()
    for part in $1; do
        case "$part" in
            "" | .) ;;
            ..) ((${#out[@]} > 0)) && unset 'out[${#out[@]}-1]' ;;
            *) out+=("$part") ;;
        esac
    done
    echo "${out[*]}"
}

# Resolves a quoted include to a path below src/ (empty when it lies elsewhere, e.g. native/include).
resolve() {
    local file="$1" inc="$2"
    if [[ -f "$src/${file%/*}/$inc" ]]; then
        normalise "${file%/*}/$inc"
    elif [[ -f "$src/$inc" ]]; then
        normalise "$inc"
    fi
}

failures=0
check() {
    local top="$1" forbidden="$2" file inc target head
    while IFS= read -r file; do
        while IFS= read -r inc; do
            target="$(resolve "$file" "$inc")"
            [[ -z "$target" ]] && continue
            head="${target%%/*}"
            [[ " $forbidden " == *" $head "* ]] || [[ "$forbidden" == "*" && "$head" != "$top" ]] || continue
            is_allowed "$file -> $target" && continue
            echo "layering: $file includes $target" >&2
            failures=$((failures + 1))
        done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$src/$file")
    done < <(cd "$src" && find "$top" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
}

for d in $model_dirs; do
    check "$d" "$model_forbidden"
done
# The background drawables are included by the model (see above), so they stay below the screen too.
check painter/custom_painter "ui app plugins mars api gesture"
check platform "*"

# Drawers reach the painter and the screen only through their DrawerContext and its repaint sink.
while IFS= read -r hit; do
    echo "layering: ${hit#"$src/"} (a drawer sees the painter only as its DrawerContext)" >&2
    failures=$((failures + 1))
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"ui/f_whiteboard_(painter|status)[^"]*"' \
    "$src/painter/f_action_drawer" 2>/dev/null || true)

if ((failures > 0)); then
    echo "layering: $failures forbidden include(s)" >&2
    exit 1
fi
echo "layering: ok"

#!/usr/bin/env bash
# Draws the board's tool cursors and the laser dot (ImageMagick). The PNGs are committed; run this
# again only to change them. Each picture is drawn at 2x and reduced for the 1x size, so both stay
# the same drawing.
set -euo pipefail
cd "$(dirname "$0")/images"
mkdir -p 2.0x

# $1 name, then ImageMagick options in 2x pixel units (64 x 64).
draw() {
    local name=$1
    shift
    convert -size 64x64 xc:none -strokewidth 3 "$@" -depth 8 -define png:color-type=6 "2.0x/$name"
    convert "2.0x/$name" -resize 50% -depth 8 -define png:color-type=6 "$name"
}

# Selection: an arrow with its tip at the top-left corner.
draw ico_mouse_select.png -fill white -stroke black \
    -draw 'polygon 1,1 1,46 12,36 20,54 28,50 20,33 34,33'
# Text: an I-beam near the top-left corner, black on a white halo.
draw ico_mouse_text.png -fill none -stroke white -strokewidth 7 \
    -draw 'line 6,2 26,2' -draw 'line 16,2 16,42' -draw 'line 6,42 26,42' \
    -stroke black -strokewidth 3 -draw 'line 6,2 26,2' -draw 'line 16,2 16,42' -draw 'line 6,42 26,42'
# Eraser (button up): a rounded block, hot spot in the centre.
draw ico_mouse_eraser.png -fill white -stroke black -draw 'roundrectangle 14,8 50,56 6,6' \
    -fill '#f48fb1' -draw 'roundrectangle 14,38 50,56 6,6'
# Pen: a slanted pen whose nib is at the bottom-left corner.
draw ico_mouse_pen.png -fill '#ffd54f' -stroke black -draw 'polygon 1,63 6,46 46,6 58,18 18,58' \
    -fill black -draw 'polygon 1,63 6,46 18,58'
# Shape and line: a corner mark at the top-left with a small square.
draw ico_mouse_shape.png -fill none -stroke white -strokewidth 7 -draw 'line 1,1 1,30' -draw 'line 1,1 30,1' \
    -stroke black -strokewidth 3 -draw 'line 1,1 1,30' -draw 'line 1,1 30,1' \
    -fill white -draw 'rectangle 24,24 56,56'

# Eraser (button down): 26 x 34, its size is the eraser rectangle.
convert -size 52x68 xc:none -strokewidth 3 -fill white -stroke black -draw 'roundrectangle 2,2 49,65 8,8' \
    -fill '#f48fb1' -draw 'roundrectangle 2,44 49,65 8,8' -resize 26x34! -depth 8 -define png:color-type=6 eraser_icon_wb.png

# Laser dot: 64 x 64, a red core in a soft halo.
convert -size 128x128 radial-gradient:'rgba(255,40,40,0.85)-rgba(255,40,40,0)' \
    \( -size 128x128 xc:none -fill '#ff1744' -stroke white -strokewidth 4 -draw 'circle 64,64 64,46' \) \
    -composite -resize 64x64 -depth 8 -define png:color-type=6 ico_mouse_laser.png

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders Pegulon's pictures from the SVG sources next to this script.
#
#   bash assets/render.sh        (from any directory)
#
# Every picture is written at its real size and as a double-size copy
# named NAME@2x.EXT for high-density screens.  The output carries no
# metadata or timestamps, so running the script twice gives the same bytes.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick 6 (/usr/bin/convert).
set -euo pipefail

export PATH="/usr/bin:/bin:${PATH}"
CONVERT=/usr/bin/convert
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Colour given to the fully transparent GIF pixels; it must not occur in
# any drawing (checked below).
KEY='#ff00ff'

# svg_to_png SRC OUT.png [rsvg-convert size options]
svg_to_png() {
    local src="$1" out="$2"
    shift 2
    rsvg-convert "$@" --format png --output "$out" "$src"
}

# jpeg NAME: NAME.svg -> NAME.jpg and NAME@2x.jpg, flattened on white.
jpeg() {
    local name="$1" scale suffix
    for scale in 1 2; do
        suffix=""; [[ $scale == 2 ]] && suffix="@2x"
        svg_to_png "$here/$name.svg" "$tmp/$name.png" --zoom "$scale"
        "$CONVERT" "$tmp/$name.png" -background white -alpha remove -alpha off \
            -strip -sampling-factor 1x1 -quality 93 "$here/$name$suffix.jpg"
    done
}

# to_gif IN.png MATTE COLOURS OUT.gif
# GIF transparency is all or nothing.  Soft edges are blended into the
# colour the picture will sit on (MATTE); only pixels that are fully
# transparent in the drawing become transparent.
to_gif() {
    local in="$1" matte="$2" colours="$3" out="$4" base
    base="$tmp/$(basename "$out" .gif)"
    "$CONVERT" "$in" -background "$matte" -alpha remove -alpha off "$base-flat.png"
    # Quantise only when there are too many colours: ImageMagick's octree
    # shifts colours slightly even when it need not drop any.
    if (( $("$CONVERT" "$base-flat.png" -format %k info:) > colours )); then
        "$CONVERT" "$base-flat.png" +dither -treedepth 8 -colors "$colours" "$base-flat.png"
    fi
    if [[ "$("$CONVERT" "$base-flat.png" -fill black +opaque "$KEY" \
             -fill white -opaque "$KEY" -format '%[fx:maxima]' info:)" != 0 ]]; then
        echo "render.sh: $out uses the transparency key colour $KEY" >&2
        exit 1
    fi
    "$CONVERT" "$in" -alpha extract -threshold 0 "$base-mask.png"
    "$CONVERT" "$base-flat.png" -size "$("$CONVERT" "$in" -format %wx%h info:)" "xc:$KEY" \
        -swap 0,1 "$base-mask.png" -composite \
        -transparent "$KEY" -strip "$out"
}

# gif NAME MATTE [COLOURS]: NAME.svg -> NAME.gif and NAME@2x.gif
gif() {
    local name="$1" matte="$2" colours="${3:-255}" scale suffix
    for scale in 1 2; do
        suffix=""; [[ $scale == 2 ]] && suffix="@2x"
        svg_to_png "$here/$name.svg" "$tmp/$name.png" --zoom "$scale"
        to_gif "$tmp/$name.png" "$matte" "$colours" "$here/$name$suffix.gif"
    done
}

# Main window (white)
jpeg dial
jpeg dial_contrast               # the same for "Hoher Kontrast"
gif centre_dot '#ffffff'        # the middle of the dial face is white
gif clipboard '#ffffff'
gif exit '#ffffff'
gif sketch '#ffffff'
gif sketch_contrast '#ffffff'
for source in "$here"/sketch_{upright,sphere,battery}*.svg; do   # made by draw_shapes.py
    gif "$(basename "$source" .svg)" '#ffffff'
done

# Formula window
jpeg formula
gif brain_icon '#ffffff'

# The formulas of the other shapes and ends (made by draw_shapes.py)
for source in "$here"/formula_*.svg; do
    jpeg "$(basename "$source" .svg)"
done

# Model window (white)
gif tank_model '#ffffff'
gif tank_model_contrast '#ffffff'
gif gauge_icon '#ffffff'
for source in "$here"/model_*.svg; do
    gif "$(basename "$source" .svg)" '#ffffff'
done

# Window icon: the application icon in 15 colours plus transparency
for scale in 1 2; do
    suffix=""; [[ $scale == 2 ]] && suffix="@2x"
    px=$(( scale * 32 ))
    svg_to_png "$here/pegulon.svg" "$tmp/figure.png" --width "$px" --height "$px"
    to_gif "$tmp/figure.png" '#ffffff' 15 "$here/figure_icon$suffix.gif"
done

# Application icon for the freedesktop hicolor theme (PNG with alpha)
for size in 16 24 32 48 64 128 256; do
    dir="$here/icons/hicolor/${size}x${size}/apps"
    mkdir -p "$dir"
    svg_to_png "$here/pegulon.svg" "$tmp/pegulon.png" --width "$size" --height "$size"
    "$CONVERT" "$tmp/pegulon.png" -strip -define png:exclude-chunks=date,time "PNG32:$dir/pegulon.png"
done
mkdir -p "$here/icons/hicolor/scalable/apps"
cp "$here/pegulon.svg" "$here/icons/hicolor/scalable/apps/pegulon.svg"

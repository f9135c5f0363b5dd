#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks Pegulon's rendered pictures against what the windows expect:
# sizes and formats, GIF transparency without fringes, the free areas of
# the dial and the formula, and that the committed files are exactly what
# render.sh makes from the SVG sources.
#
#   bash assets/check.sh        (from any directory; prints failures, exit 1)
set -euo pipefail

export PATH="/usr/bin:/bin:${PATH}"
CONVERT=/usr/bin/convert
COMPARE=/usr/bin/compare
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
fx() { "$CONVERT" "$1" -format "%[fx:$2]" info:; }   # fx FILE EXPR
is_true() { [[ "$1" == 1 ]]; }

# The pictures draw_shapes.py makes, at the size of their SVG: the models
# and the sketches of the other shapes as GIFs (NAME format W H svg), the formulas as JPEGs.
for svg in "$here"/model_*.svg "$here"/sketch_{upright,sphere,battery}*.svg "$here"/formula_*.svg; do
    name="$(basename "$svg" .svg)"
    read -r w h <<<"$(sed -n 's/.*<svg [^>]*width="\([0-9]*\)" height="\([0-9]*\)".*/\1 \2/p' "$svg")"
    case $name in
        model_* | sketch_*) echo "$name.gif GIF $w $h $name.svg" ;;
        *) echo "$name.jpg JPEG $w $h" ;;
    esac
done >"$tmp/shapes"

# --- sizes and formats (each picture and its @2x twin) -------------------
while read -r file format w h _; do
    for scale in 1 2; do
        f="$file"; [[ $scale == 2 ]] && f="${file%.*}@2x.${file##*.}"
        want="$format $((w * scale))x$((h * scale))"
        got="$("$CONVERT" "$here/$f[0]" -format '%m %wx%h' info: 2>/dev/null || echo missing)"
        [[ "$got" == "$want" ]] || fail "$f is '$got', want '$want'"
    done
done < <(cat "$tmp/shapes" - <<'EOF'
dial.jpg JPEG 148 149
dial_contrast.jpg JPEG 148 149
centre_dot.gif GIF 16 16
clipboard.gif GIF 80 67
exit.gif GIF 40 41
sketch.gif GIF 130 88
sketch_contrast.gif GIF 130 88
figure_icon.gif GIF 32 32
formula.jpg JPEG 528 65
brain_icon.gif GIF 33 30
tank_model.gif GIF 407 407
tank_model_contrast.gif GIF 407 407
gauge_icon.gif GIF 33 31
EOF
)
for n in 16 24 32 48 64 128 256; do
    f="icons/hicolor/${n}x${n}/apps/pegulon.png"
    got="$("$CONVERT" "$here/$f" -format '%m %wx%h %A' info: 2>/dev/null || echo missing)"
    [[ "$got" == "PNG ${n}x${n} "[Bb]lend || "$got" == "PNG ${n}x${n} True" ]] ||
        fail "$f is '$got', want a ${n}x${n} PNG with alpha"
done
cmp -s "$here/pegulon.svg" "$here/icons/hicolor/scalable/apps/pegulon.svg" ||
    fail "scalable icon differs from pegulon.svg"

# --- GIF transparency ----------------------------------------------------
# Transparent exactly where the drawing is fully transparent, and soft
# edges blended into the matte (white) rather than into black. The last
# column is the colour error allowed on white; a picture whose edges were
# blended into black is off by 0.05 or more, the 15-colour window icon by
# 0.2.
while read -r gif svg size tolerance; do
    rsvg-convert -w "${size%x*}" -h "${size#*x}" -f png -o "$tmp/ref.png" "$here/$svg"
    "$CONVERT" "$tmp/ref.png" -alpha extract -threshold 0 "$tmp/ref-mask.png"
    "$CONVERT" "$here/$gif" -alpha extract "$tmp/gif-mask.png"
    diff="$("$COMPARE" -metric AE "$tmp/ref-mask.png" "$tmp/gif-mask.png" null: 2>&1 || true)"
    [[ "$diff" == 0 ]] || fail "$gif: transparency differs from the drawing in $diff pixels"
    "$CONVERT" "$tmp/ref.png" -background white -alpha remove -alpha off "$tmp/ref-flat.png"
    "$CONVERT" "$here/$gif" -background white -alpha remove -alpha off "$tmp/gif-flat.png"
    rmse="$("$COMPARE" -metric RMSE "$tmp/ref-flat.png" "$tmp/gif-flat.png" null: 2>&1 || true)"
    rmse="${rmse#*(}"; rmse="${rmse%)}"
    is_true "$(fx "$tmp/ref-flat.png" "$rmse < $tolerance")" ||
        fail "$gif: colours stray from the drawing on white (RMSE $rmse)"
    is_true "$(fx "$here/$gif" "p[0,0].a == 0")" || fail "$gif: background is not transparent"
done < <(awk '$2 == "GIF" { print $1, $5, $3 "x" $4, 0.01 }' "$tmp/shapes"; cat <<'EOF'
centre_dot.gif centre_dot.svg 16x16 0.01
clipboard.gif clipboard.svg 80x67 0.01
exit.gif exit.svg 40x41 0.01
sketch.gif sketch.svg 130x88 0.01
sketch_contrast.gif sketch_contrast.svg 130x88 0.01
brain_icon.gif brain_icon.svg 33x30 0.01
tank_model.gif tank_model.svg 407x407 0.01
gauge_icon.gif gauge_icon.svg 33x31 0.01
tank_model@2x.gif tank_model.svg 814x814 0.01
tank_model_contrast.gif tank_model_contrast.svg 407x407 0.01
figure_icon.gif pegulon.svg 32x32 0.06
figure_icon@2x.gif pegulon.svg 64x64 0.06
EOF
)

for f in figure_icon.gif figure_icon@2x.gif; do
    k="$("$CONVERT" "$here/$f" -format %k info:)"
    (( k <= 16 )) || fail "$f has $k colours, at most 16 allowed"
done
clear="$("$CONVERT" "$here/tank_model.gif" -alpha extract -format '%[fx:1 - mean]' info:)"
is_true "$(fx "$here/tank_model.gif" "$clear > 0.45 && $clear < 0.75")" ||
    fail "tank_model.gif: $clear of the pixels are transparent, want about half"

# --- dials: centred, white corners ---------------------------------------
# The dark-red pivot dot must sit at (74, 74.5), where the program pivots
# the needle.
for dial in dial.jpg dial_contrast.jpg; do
    box="$("$CONVERT" "$here/$dial" -fx 'r > 0.35 && g < 0.2 && b < 0.2' -format %@ info:)"
    read -r bw bh bx by <<<"${box//[x+]/ }"
    is_true "$(fx "$here/$dial" "abs($bx + $bw/2 - 74) <= 0.5 && abs($by + $bh/2 - 74.5) <= 0.5")" ||
        fail "$dial: pivot dot box $box is not centred on (74, 74.5)"
    is_true "$(fx "$here/$dial" "min(min(p[0,0].r, p[147,0].r), min(p[0,148].r, p[147,148].r)) > 0.97")" ||
        fail "$dial: corners are not white"
done

# --- formula: margins, and the 6 columns the window cuts off stay white ---
is_true "$("$CONVERT" "$here/formula.jpg" -crop 6x65+522+0 -format '%[fx:minima > 0.97]' info:)" ||
    fail "formula.jpg: something is drawn in the rightmost 6 px"
box="$("$CONVERT" "$here/formula.jpg" -threshold 60% -negate -format %@ info:)"
read -r bw bh bx by <<<"${box//[x+]/ }"
(( bx >= 2 && by >= 2 && by + bh <= 63 )) || fail "formula.jpg: ink box $box leaves no margin"

# --- committed files are what render.sh makes from the sources ----------
mkdir "$tmp/fresh"
cp "$here"/*.svg "$here/render.sh" "$tmp/fresh/"
bash "$tmp/fresh/render.sh"
( cd "$tmp/fresh" && find . -name '*.jpg' -o -name '*.gif' -o -name '*.png' ) | sort |
while read -r f; do
    cmp -s "$tmp/fresh/$f" "$here/$f" || echo "FAIL: ${f#./} is not what render.sh makes now" >&2
done 2>&1 | tee "$tmp/stale" >&2
[[ -s "$tmp/stale" ]] && failures=$((failures + 1))

if (( failures )); then
    echo "check.sh: $failures failure(s)" >&2
    exit 1
fi
echo "check.sh: all pictures fine"

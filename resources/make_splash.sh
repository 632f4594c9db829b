#!/usr/bin/env bash
# Remakes splash.png (398 x 165 pixels, the splash window's 5970 x 2475 twips at
# 96 dpi): a dark gradient between two film strips. No text: the splash's labels
# lie on top of it.
set -euo pipefail
out=${1:-$(dirname "$0")/splash.png}
holes=""
for x in $(seq 6 20 398); do
    holes+=" roundrectangle $x,8 $((x + 10)),17 2,2"
    holes+=" roundrectangle $x,148 $((x + 10)),157 2,2"
done
convert -size 398x165 gradient:'#1f2a40-#07090f' \
    \( -size 398x165 radial-gradient:'#3a2c1e-none' \) -compose screen -composite \
    -fill 'rgba(255,236,200,0.06)' -draw "polygon 0,72 398,32 398,133 0,93" \
    -fill '#050505' -draw "rectangle 0,0 397,25" -draw "rectangle 0,139 397,164" \
    -fill '#1a1a1a' -draw "rectangle 0,22 397,25" -draw "rectangle 0,139 397,142" \
    -fill '#a0a5ae' -draw "$holes" \
    -strip PNG24:"$out"

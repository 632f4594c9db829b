#!/usr/bin/env bash
# Remakes the PNG icons of the application menu from tavro-video-catalog.svg
# (needs rsvg-convert, Debian package librsvg2-bin; the PNGs are committed).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
    rsvg-convert -w $size -h $size tavro-video-catalog.svg -o tavro-video-catalog-$size.png
done

#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop needs:
# the executable runs, the menu entry is valid, the icons are where themes look.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
"$prefix/bin/tvk" --version | grep -q '^V '
[ -x "$prefix/bin/tvk-window" ]
desktop-file-validate "$prefix/share/applications/tavro-video-catalog.desktop"
grep -q '^Exec=tvk$' "$prefix/share/applications/tavro-video-catalog.desktop"
grep -q '^Icon=tavro-video-catalog$' "$prefix/share/applications/tavro-video-catalog.desktop"
for size in 16 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/tavro-video-catalog.png"
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || { echo "bad icon $icon"; exit 1; }
done
[ -s "$prefix/share/icons/hicolor/scalable/apps/tavro-video-catalog.svg" ]
echo "install ok"

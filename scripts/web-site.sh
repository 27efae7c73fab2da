#!/usr/bin/env bash
# Puts the page together in <web build>/site: the page, the game's JavaScript and WebAssembly (which
# draws the board and dice pictures itself), the icons drawn by the native build (the small one for
# the tab, the three of the manifest, the touch icon), the manifest and
# the service worker, which stores every file of the site under a version made from their contents.
# Usage: scripts/web-site.sh WEB_BUILD HOST_BUILD
set -euo pipefail
web=$1
host=$2
here=$(cd "$(dirname "$0")/.." && pwd)
source=$here/display/platform/web/site
site=$web/site
rm -rf "$site"
mkdir -p "$site"
cp "$source/index.html" "$source/manifest.webmanifest" "$site/"
cp "$web/display/platform/web/kribbelnest.js" "$web/display/platform/web/kribbelnest.wasm" "$site/"
for size in 32 192 512; do
    "$host/tools/draw_pictures" --icon-png-any "$size" "$site/icon-$size.png"
done
# On an opaque ground: the maskable icon with the die inside the safe zone (the middle circle of
# 80 % of the size, all a system's mask may keep) and the touch icon that iOS rounds itself.
"$host/tools/draw_pictures" --icon-png-ground 512 68 "$site/icon-maskable-512.png"
"$host/tools/draw_pictures" --icon-png-ground 180 80 "$site/apple-touch-icon.png"
for icon in "$site"/*.png; do
    /usr/bin/python3 "$here/scripts/web-png.py" "$icon"
done
files=$(cd "$site" && ls | LC_ALL=C sort)
version=$(cd "$site" && cat $files | sha256sum | cut -c1-16)
list="'./'"
for file in $files; do list="$list, '$file'"; done
sed -e "s/@KRIBBELNEST_SITE_VERSION@/$version/" -e "s|@KRIBBELNEST_SITE_FILES@|$list|" "$source/sw.js" >"$site/sw.js"
echo "site: $site (version $version)"

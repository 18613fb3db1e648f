#!/bin/sh
# The README's picture of the demo's web page: tallix-stats' page of the demo
# folder (its charts end at the day after the demo's calls, so that they show
# them whenever it is made), drawn by headless Chromium as a desktop browser
# draws it.
#
#   report-picture.sh TALLIX_STATS DEMO_FOLDER PICTURE
set -eu
stats=$1
folder=$2
picture=$3
"$stats" -C "$folder" --html --end 2026-12-23 -o "$folder/report.html"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
# Chromium refuses its sandbox to root only.
sandbox=
[ "$(id -u)" = 0 ] && sandbox=--no-sandbox
chromium --headless --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$profile" $sandbox \
  --force-device-scale-factor=1 --hide-scrollbars --window-size=1000,3250 \
  --screenshot="$picture" "file://$(cd "$folder" && pwd)/report.html" 2>/dev/null

#!/usr/bin/env bash
# Writes doc/report.png, the picture of the README: the report page of the
# sample bank (examples/) as Debian's chromium draws it, with the browser
# flags of the report's browser test and a fresh, empty profile.
#
#   doc/make_report_picture.sh [PELBANK]     (default: build/pelbank)
set -euo pipefail
cd "$(dirname "$0")/.."
pelbank=${1:-build/pelbank}
command -v chromium >/dev/null || { echo "no chromium (apt-get install chromium)" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$pelbank" report --title "The sample bank" examples >"$scratch/report.html"
sandbox=()
[[ $(id -u) == 0 ]] && sandbox=(--no-sandbox)
chromium --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync "${sandbox[@]}" --user-data-dir="$scratch/profile" \
  --hide-scrollbars --window-size=1280,2300 --screenshot="$PWD/doc/report.png" \
  "file://$scratch/report.html" 2>/dev/null
echo "wrote doc/report.png"

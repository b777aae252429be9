#!/usr/bin/env bash
# Regenerates the bundled samples with the project's own generator:
#   examples/DEMO.12F  a record file of 300 records
#   examples/DEMO.13F  the same records packed in a ZIP archive whose entry bears the archive's name
# Usage: scripts/make-examples.sh [build folder with make_sample]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build/dev}
"$build/bench/make_sample" "$top/examples/DEMO.12F" 300 2026
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$top/examples/DEMO.12F" "$work/DEMO.13F"
rm -f "$top/examples/DEMO.13F"
(cd "$work" && 7zz a -tzip -bso0 -bsp0 "$top/examples/DEMO.13F" DEMO.13F)

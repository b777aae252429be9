#!/usr/bin/env bash
# Builds rpoview and opens a copy of the bundled sample record file in it.
# With a display the window opens there; without one the program runs under Xvfb and a screenshot is
# saved (the script says where). Usage: scripts/run-sample.sh [record file]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash scripts/install-deps.sh --no-windows
cmake --preset release >/dev/null
cmake --build --preset release -j2 --target rpoview

sample=${1:-examples/DEMO.12F}
# The program writes its edits back into the file it opened: give it a copy, not the bundled sample.
copy_dir="$top/build/sample"
mkdir -p "$copy_dir"
copy="$copy_dir/$(basename "$sample")"
cp "$sample" "$copy"
program="$top/build/release/bin/rpoview"

if [ -n "${DISPLAY:-}" ]; then
  echo "Opening $copy"
  exec "$program" "$copy"
fi

shot="$top/build/sample/screenshot.png"
echo "No display: running under Xvfb; the screenshot goes to $shot"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$1" "$2" &
  pid=$!
  for _ in $(seq 1 100); do
    if xdotool search --name "^Просмотровщик файлов РПО" >/dev/null 2>&1; then break; fi
    sleep 0.1
  done
  sleep 1
  import -window root "$3"
  # Closed as a user closes it, so that its working folder goes too; killed only if it will not go.
  win=$(xdotool search --name "^Просмотровщик файлов РПО" 2>/dev/null | head -n 1)
  [ -n "$win" ] && python3 "$4" "$win"
  for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill $pid 2>/dev/null || true
' _ "$program" "$copy" "$shot" "$top/tests/e2e/close_window.py"
echo "Screenshot saved: $shot"

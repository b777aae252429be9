#!/usr/bin/env bash
# End-to-end run of the real program in a real X server (run it under xvfb-run):
#   e2e.sh <rpoview binary> <source folder> <version>
# Opens a copy of the bundled sample from a folder with blanks and Cyrillic in its name, waits for the
# window and checks what a user sees.
set -euo pipefail
program=$1
source_dir=$2
version=$3

work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then import -window root "$work/failure.png" 2>/dev/null && cp "$work/failure.png" /tmp/rpoview-e2e-failure.png && echo "screenshot: /tmp/rpoview-e2e-failure.png" >&2; fi
  exit 1
}

folder="$work/папка с пробелами"
mkdir -p "$folder" "$work/temp"
cp "$source_dir/examples/DEMO.12F" "$folder/DEMO.12F"
export TMPDIR="$work/temp"

# Waits for the main window and prints its id.
wait_window() {
  local id=""
  for _ in $(seq 1 100); do
    id=$(xdotool search --name "^Просмотровщик файлов РПО" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

"$program" "$folder/DEMO.12F" &
pid=$!
win=$(wait_window) || fail "the window did not appear"
title=$(xdotool getwindowname "$win")
expected="Просмотровщик файлов РПО $version $folder/DEMO.12F"
[ "$title" = "$expected" ] || fail "caption is '$title', expected '$expected'"
echo "ok: caption '$title'"

kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""

# The zipped sample opens through a working folder that exists while the window is open.
cp "$source_dir/examples/DEMO.13F" "$folder/DEMO.13F"
"$program" "$folder/DEMO.13F" &
pid=$!
win=$(wait_window) || fail "the window of the zipped sample did not appear"
shopt -s nullglob
copies=("$TMPDIR"/Tmp*/DEMO.13F)
[ "${#copies[@]}" -eq 1 ] || fail "expected one working copy below $TMPDIR, found ${#copies[@]}"
cmp -s "${copies[0]}" "$folder/DEMO.12F" || fail "the working copy differs from the packed record file"
echo "ok: zipped sample unpacked into ${copies[0]}"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""

echo "e2e: all checks passed"

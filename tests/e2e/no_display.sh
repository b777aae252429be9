#!/usr/bin/env bash
# The program without a display: one line on standard error, a non-zero status, nothing left behind.
#   no_display.sh <rpoview binary>
set -euo pipefail
program=$1
source "$(dirname "$0")/bounded.sh"
work=$(mktemp -d)
trap 'bounded_stop; rm -rf "$work"' EXIT
printf 'a|b\r\n1|2\r\n' > "$work/A.12F"
mkdir "$work/temp"

run() {
  local what=$1
  shift
  step "$what"
  local status=0
  env "$@" TMPDIR="$work/temp" timeout 20 "$program" "$work/A.12F" > "$work/out" 2> "$work/err" || status=$?
  [ "$status" -ne 0 ] && [ "$status" -ne 124 ] && [ "$status" -lt 128 ] || { echo "FAIL: $what: status $status" >&2; exit 1; }
  [ "$(cat "$work/err")" = "rpoview: no display" ] || { echo "FAIL: $what: standard error was:" >&2; cat "$work/err" >&2; exit 1; }
  [ ! -s "$work/out" ] || { echo "FAIL: $what: standard output was not empty" >&2; exit 1; }
  [ -z "$(ls -A "$work/temp")" ] || { echo "FAIL: $what: left $(ls "$work/temp")" >&2; exit 1; }
  echo "ok: $what: 'rpoview: no display', status $status"
}

run "no display named" -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
run "a display that is not there" -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:987
run "the X11 platform named, its display not there" -u WAYLAND_DISPLAY DISPLAY=:987 QT_QPA_PLATFORM=xcb
run "a Wayland display named that is not there" -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=rpoview-none

#!/usr/bin/env bash
# Runs a Windows program under Wine for ctest (the Windows builds' CMAKE_CROSSCOMPILING_EMULATOR):
#   run_under_wine.sh <wine> <program.exe> [<argument>...]
# The program's output goes through a file, printed when it ends. Under Wine every process a program
# starts inherits its standard output at the Unix level, so one that outlives it (a Wine service started
# on first use, a child that a test terminated while Wine was still starting it) would hold ctest's
# pipe open, and ctest would wait for it until the test's time limit although the program had ended.
set -uo pipefail
wine=$1
shift
out=$(mktemp "${TMPDIR:-/tmp}/rpoview-wine-output-XXXXXX") || exit 125
"$wine" "$@" >"$out" 2>&1 &
child=$!
# Stopped at a time limit: the output so far, then the program ended too.
trap 'kill "$child" 2>/dev/null; cat "$out"; rm -f "$out"; exit 124' TERM INT
status=0
wait "$child" || status=$?
cat "$out"
rm -f "$out"
exit "$status"

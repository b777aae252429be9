#!/usr/bin/env bash
# Runs a command on an X server of its own and ends the server afterwards:
#   on_xvfb.sh COMMAND...
# Xvfb (1280x1024, 24 bits) picks a free display number itself (-displayfd), so runs side by side on one
# machine never race for the same number. Waits up to 60 s for the server; the command's status is
# the script's.
set -uo pipefail
[ "$#" -ge 1 ] || { echo "usage: $0 COMMAND..." >&2; exit 2; }
number=$(mktemp)
log=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$number" >"$log" 2>&1 &
xvfb=$!
child=""
cleanup() {
  if [ -n "$child" ]; then kill "$child" 2>/dev/null; fi
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -f "$number" "$log"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
end=$((SECONDS + 60))
until [ -s "$number" ]; do
  if ! kill -0 "$xvfb" 2>/dev/null || [ "$SECONDS" -ge "$end" ]; then
    echo "FAIL: $(basename "$0"): Xvfb did not start within 60 s; its output:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done
export DISPLAY=":$(head -n 1 "$number")"
"$@" &
child=$!
status=0
wait "$child" || status=$?
child=""
exit "$status"

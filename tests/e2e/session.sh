#!/usr/bin/env bash
# The end of the desktop session (log-off, shutdown) with the real program, in a real X server (run it
# under xvfb-run), through a session manager of the test's own:
#   session.sh <rpoview binary> <xsmp_manager binary>
# With unsaved changes the session's end asks the close question: Cancel cancels the end, Yes saves
# and lets the session end. Without changes it asks nothing and the program goes.
set -euo pipefail
program=$1
manager=$2

work=$(mktemp -d)
manager_pid=""
cleanup() {
  exec 3>&- 2>/dev/null || true
  if [ -n "$manager_pid" ]; then kill "$manager_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "session manager's log:" >&2
  cat "$work/log" >&2 || true
  import -window root "$work/failure.png" 2>/dev/null && cp "$work/failure.png" /tmp/rpoview-session-failure.png &&
    echo "screenshot: /tmp/rpoview-session-failure.png" >&2
  exit 1
}

mkdir -p "$work/temp"
export TMPDIR="$work/temp"
printf 'a|b|c\r\n1|2|3\r\n' > "$work/S.12F"
printf 'a|b|c\r\nX|2|3\r\n' > "$work/expected.12F"

# Starts the program under the session manager and waits for its window; commands go to fd 3.
start() {
  rm -f "$work/cmd" "$work/log"
  mkfifo "$work/cmd"
  "$manager" "$program" "$work/S.12F" < "$work/cmd" > "$work/log" 2> "$work/manager.err" &
  manager_pid=$!
  exec 3> "$work/cmd"
  win=""
  for _ in $(seq 1 100); do
    win=$(xdotool search --onlyvisible --name "^Просмотровщик файлов РПО" 2>/dev/null | head -n 1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || fail "the window did not appear"
  await registered
}
# Waits for a line of the session manager's log.
await() {
  for _ in $(seq 1 100); do
    grep -qx "$1" "$work/log" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the session manager did not see '$1'"
}
# Answers the close question with a key: Escape is Cancel, Return is Yes (the default button).
answer() {
  local box=""
  for _ in $(seq 1 100); do
    box=$(xdotool search --onlyvisible --name "^Внемание!$" 2>/dev/null | head -n 1 || true)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || fail "the close question did not appear"
  xdotool windowfocus --sync "$box"
  xdotool key "$1"
}
work_folders() { find "$TMPDIR" -maxdepth 1 -name 'Tmp*' -type d | wc -l; }

# An edit: the first record's first cell becomes "X".
start
eval "$(xwininfo -id "$win" | awk '/Absolute upper-left X/ { print "cx=" $4 } /Absolute upper-left Y/ { print "cy=" $4 }')"
xdotool mousemove $((cx + 8)) $((cy + 52)) click 1
sleep 0.3
xdotool key F2 ctrl+a X Return
sleep 0.3

# Cancel: the session's end is cancelled, the window and the working folder stay, nothing is saved.
echo shutdown >&3
await interact-request
answer Escape
await "interact-done cancel=1"
await "save-yourself-done success=0"
await shutdown-cancelled
await "restart-hint 3"  # SmRestartNever: the session never starts the program again without its file
sleep 0.5
xdotool search --onlyvisible --name "^Просмотровщик файлов РПО" > /dev/null || fail "the window went after Cancel"
kill -0 "$manager_pid" || fail "the program ended after Cancel"
cmp -s "$work/S.12F" <(printf 'a|b|c\r\n1|2|3\r\n') || fail "the file changed after Cancel"
[ "$(work_folders)" -eq 1 ] || fail "the working folder is gone after Cancel"
echo "ok: Cancel at the end of the session keeps the window, the edit and the working folder"

# Yes: saved, the session goes on to its end, the program ends and its working folder goes.
echo shutdown >&3
await interact-request
answer Return
await "interact-done cancel=0"
await "save-yourself-done success=1"
await die
await "exited 0"
cmp -s "$work/S.12F" "$work/expected.12F" || fail "the file was not saved at the end of the session"
[ "$(work_folders)" -eq 0 ] || fail "the working folder is left after the session's end"
echo "ok: Yes at the end of the session saves, and the program ends"
exec 3>&-
wait "$manager_pid" || true
manager_pid=""

# No edit: no question, no interaction; the program ends with the session.
cp "$work/expected.12F" "$work/S.12F"
start
echo shutdown >&3
await "save-yourself-done success=1"
await die
await "exited 0"
! grep -qx interact-request "$work/log" || fail "a session's end without changes asked for interaction"
[ "$(work_folders)" -eq 0 ] || fail "the working folder is left after the session's end"
echo "ok: without changes the session's end asks nothing"
exec 3>&-
wait "$manager_pid" || true
manager_pid=""

echo "session: all checks passed"

#!/usr/bin/env bash
# The end of the desktop session (log-off, shutdown) with the real program, in a real X server (run it
# under tests/e2e/on_xvfb.sh), through a session manager of the test's own:
#   session.sh <rpoview binary> <xsmp_manager binary>
# With unsaved changes the session's end asks the close question: Cancel cancels the end, Yes saves
# and lets the session end. Without changes it asks nothing and the program goes.
# Every wait is bounded, the whole run by RPOVIEW_E2E_LIMIT seconds (default 240); a failure names its
# step and prints the session manager's log; its screenshot gets a new temporary name.
set -euo pipefail
program=$1
manager=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/bounded.sh"
source "$here/clipboard.sh"
time_limit "${RPOVIEW_E2E_LIMIT:-240}"

work=$(mktemp -d)
manager_pid=""
stop_manager() {
  exec 3>&-
  [ -n "$manager_pid" ] || return 0
  # The manager ends the program with itself.
  kill "$manager_pid" 2>/dev/null || true
  poll 10 eval '! kill -0 "$manager_pid" 2>/dev/null' || kill -KILL "$manager_pid" 2>/dev/null || true
  wait "$manager_pid" 2>/dev/null || true
  manager_pid=""
}
cleanup() {
  trap - ERR
  set +e
  bounded_stop
  clipboard_release
  stop_manager
  rm -rf "$work"
}
trap cleanup EXIT
on_failure='echo "session manager'"'"'s log:" >&2; cat "$work/log" >&2
            echo "its standard error and the program'"'"'s:" >&2; cat "$work/manager.err" >&2'

mkdir -p "$work/temp"
export TMPDIR="$work/temp"
printf 'a|b|c\r\n1|2|3\r\n' > "$work/S.12F"
printf 'a|b|c\r\nX|2|3\r\n' > "$work/expected.12F"

main_window() { xdotool search --onlyvisible --name "^Просмотровщик файлов РПО" 2>/dev/null | head -n 1 || true; }
window_shown() { win=$(main_window) && [ -n "$win" ]; }
# Starts the program under the session manager and waits for its window; commands go to fd 3.
start() {
  rm -f "$work/cmd" "$work/log"
  mkfifo "$work/cmd"
  "$manager" "$program" "$work/S.12F" < "$work/cmd" > "$work/log" 2> "$work/manager.err" &
  manager_pid=$!
  exec 3> "$work/cmd"
  win=""
  wait_for 60 "the window did not appear" window_shown
  await registered
}
# Waits up to 60 s for a line of the session manager's log.
logged() { grep -qx "$1" "$work/log" 2>/dev/null; }
await() { wait_for 60 "the session manager did not see '$1'" logged "$1"; }
# Answers the close question with a key: Escape is Cancel, Return is Yes (the default button).
question_shown() { box=$(xdotool search --onlyvisible --name "^Внемание!$" 2>/dev/null | head -n 1 || true) && [ -n "$box" ]; }
answer() {
  local box=""
  wait_for 60 "the close question did not appear" question_shown
  xdotool windowfocus --sync "$box"
  xdotool key "$1"
}
work_folders() { find "$TMPDIR" -maxdepth 1 -name 'Tmp*' -type d | wc -l; }

# An edit: the first record's first cell becomes "X". It is read back through the clipboard before the
# session ends: the session manager's messages do not wait for the program's keyboard.
step "an edit"
start
geometry=$(xwininfo -id "$win")
cx=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$geometry")
cy=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$geometry")
xdotool mousemove $((cx + 8)) $((cy + 52)) click 1
xdotool key F2 ctrl+a X Return
got=$(copied_at $((cx + 8)) $((cy + 52)))
[ "$got" = X ] || fail "the edit did not reach the table (its cell copied '$got')"

# Cancel: the session's end is cancelled, the window and the working folder stay, nothing is saved.
step "the session's end, Cancel"
echo shutdown >&3
await interact-request
answer Escape
await "interact-done cancel=1"
await "save-yourself-done success=0"
await shutdown-cancelled
await "restart-hint 3"  # SmRestartNever: the session never starts the program again without its file
# The window stays: it is still there after the program has answered a right-click.
got=$(copied_at $((cx + 8)) $((cy + 52)))
[ "$got" = X ] || fail "after Cancel the window does not answer as before (a right-click copied '$got')"
[ -n "$(main_window)" ] || fail "the window went after Cancel"
kill -0 "$manager_pid" || fail "the program ended after Cancel"
cmp -s "$work/S.12F" <(printf 'a|b|c\r\n1|2|3\r\n') || fail "the file changed after Cancel"
[ "$(work_folders)" -eq 1 ] || fail "the working folder is gone after Cancel"
echo "ok: Cancel at the end of the session keeps the window, the edit and the working folder"

# Yes: saved, the session goes on to its end, the program ends and its working folder goes.
step "the session's end, Yes"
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
stop_manager

# No edit: no question, no interaction; the program ends with the session.
step "the session's end without changes"
cp "$work/expected.12F" "$work/S.12F"
start
echo shutdown >&3
await "save-yourself-done success=1"
await die
await "exited 0"
! grep -qx interact-request "$work/log" || fail "a session's end without changes asked for interaction"
[ "$(work_folders)" -eq 0 ] || fail "the working folder is left after the session's end"
echo "ok: without changes the session's end asks nothing"
stop_manager

echo "session: all checks passed"

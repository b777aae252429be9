# Sourced by the end-to-end scripts, after bounded.sh.
# launch <command...>: starts the program in the background ($pid) and waits for its visible main
# window ($win), up to launch_limit seconds (default 60); the program's standard error goes to the
# file $launch_err (the caller names it). The window is looked for among the windows of this process
# only, so a window that an earlier run left on the same X server is never taken for it. An X server
# on a loaded machine now and then refuses a connection: the program then ends at once with
# "rpoview: no display", and is started again, up to three times. Returns 1 (with the program's
# standard error shown) when no window came.
#
# stop_program: ends the program of $pid (TERM, KILL after 10 s) and waits for it.

# The visible main window of process $pid, or nothing.
main_window() {
  xdotool search --all --onlyvisible --pid "$pid" --name "^Просмотровщик файлов РПО" 2>/dev/null | head -n 1 || true
}
launch() {
  local try status
  : "${launch_err:?launch_err must name a file}"
  for try in 1 2 3; do
    "$@" 2> "$launch_err" &
    pid=$!
    win=""
    local end=$((SECONDS + ${launch_limit:-60}))
    while [ "$SECONDS" -lt "$end" ]; do
      win=$(main_window)
      [ -n "$win" ] && return 0
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      echo "no window within ${launch_limit:-60} s; the program's standard error:" >&2
      cat "$launch_err" >&2
      return 1
    fi
    status=0
    wait "$pid" || status=$?
    pid=""
    if [ "$status" -ne 1 ] || [ "$(cat "$launch_err")" != "rpoview: no display" ]; then
      echo "the program ended with $status before its window showed; its standard error:" >&2
      cat "$launch_err" >&2
      return 1
    fi
    echo "note: the X server refused a connection (try $try); starting again" >&2
  done
  return 1
}

stop_program() {
  [ -n "${pid:-}" ] || return 0
  kill "$pid" 2>/dev/null || true
  poll 10 eval '! kill -0 "$pid" 2>/dev/null' || kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

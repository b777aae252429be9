# Sourced by the end-to-end scripts.
# launch <command...>: starts the program in the background ($pid) and waits for its visible main
# window ($win); the program's standard error goes to $launch_err. An X server on a loaded machine now
# and then refuses a connection: the program then ends at once with "rpoview: no display", and is
# started again, up to three times. The window is waited for launch_tries times 0.1 s (default 10 s).
launch_err=${launch_err:-$(mktemp)}
launch() {
  local try status
  for try in 1 2 3; do
    "$@" 2> "$launch_err" &
    pid=$!
    win=""
    for _ in $(seq 1 "${launch_tries:-100}"); do
      win=$(xdotool search --onlyvisible --name "^Просмотровщик файлов РПО" 2>/dev/null | head -n 1 || true)
      [ -n "$win" ] && return 0
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && return 1
    status=0
    wait "$pid" || status=$?
    pid=""
    if [ "$status" -ne 1 ] || [ "$(cat "$launch_err")" != "rpoview: no display" ]; then
      cat "$launch_err" >&2
      return 1
    fi
    echo "note: the X server refused a connection (try $try); starting again" >&2
  done
  return 1
}

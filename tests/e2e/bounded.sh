# Sourced by the end-to-end scripts (after `set -euo pipefail`): every wait has a bound, and every
# failure says in which step, at which line and why.
#
#   step WHAT              names the step that follows (printed with the seconds since the start)
#   fail WHY               "FAIL: <script>: <step>: WHY", a screenshot where a display is set, status 1
#   wait_for SECS WHAT CMD...
#                          runs CMD every 0.1 s until it succeeds; after SECS s fails with WHAT
#   poll SECS CMD...       the same, but returns 1 instead of failing
#   time_limit SECS        a limit for the whole script, below the test runner's own: past it the script
#                          fails in the step it is in and its cleanup still runs (a runner that kills at
#                          its limit kills without a word and without any cleanup)
#
# A command that fails outside a condition ends the script with its step, line and command (an ERR
# trap), never without a word. The X tools run with a time limit each (x_tool_limit, default 30 s): a
# tool that asks another client waits for ever when that client does not answer (xclip -o asks the
# selection's owner, xdotool --sync waits for an event, and a client of a busy X server waits for it).
#
# The caller may set: failure_shot (the path of the failure's screenshot; default a new temporary name,
# kept), and on_failure (commands that a failure runs first, e.g. to print a log).

bounded_script=$(basename "$0")
bounded_started=$SECONDS
bounded_tmp=${TMPDIR:-/tmp}
bounded_step="start"
# A name for a file that tells the main shell that a subshell has already reported its failure.
bounded_failed=$(mktemp -u "$bounded_tmp/rpoview-failed-XXXXXX")
bounded_watchdog=""
x_tool_limit=${x_tool_limit:-30}

step() {
  bounded_step=$1
  echo "[$((SECONDS - bounded_started)) s] $1"
}

# The screenshot of a failure: the whole screen, where the caller asked, else a temporary name.
bounded_shot() {
  [ -n "${DISPLAY:-}" ] || return 0
  local file=${failure_shot:-}
  if [ -z "$file" ]; then
    file=$(mktemp "$bounded_tmp/rpoview-${bounded_script%.sh}-failure-XXXXXX") || return 0
    mv "$file" "$file.png" && file="$file.png"
  fi
  mkdir -p "$(dirname "$file")"
  timeout -k 5 30 import -window root "$file" 2>/dev/null && echo "screenshot: $file" >&2
}

fail() {
  echo "FAIL: $bounded_script: $bounded_step: $*" >&2
  if [ -n "${on_failure:-}" ]; then eval "$on_failure" || true; fi
  bounded_shot || true
  if [ "$BASHPID" != "$$" ]; then : > "$bounded_failed"; fi
  exit 1
}

# Where the failing line is, with its callers: "e2e.sh:170 in copied, called from e2e.sh:309".
bounded_where() {
  local line=$1 i where
  where="$(basename "${BASH_SOURCE[2]}"):$line"
  for ((i = 2; i < ${#FUNCNAME[@]} - 1; ++i)); do
    where+=" in ${FUNCNAME[i]}, called from $(basename "${BASH_SOURCE[i + 1]}"):${BASH_LINENO[i]}"
  done
  printf '%s' "$where"
}

bounded_on_error() {
  local status=$1 line=$2 command=$3
  # In a subshell (a command substitution, a pipeline's part) the failure surfaces again in the main
  # shell, which reports it once.
  [ "$BASHPID" = "$$" ] || return 0
  if [ -e "$bounded_failed" ]; then
    rm -f "$bounded_failed"
    exit 1
  fi
  # A bounded X tool's own return: name the tool (its note above gives the arguments).
  [ "$command" = 'return "$status"' ] && command=${FUNCNAME[1]}
  if [ "$status" = 124 ]; then
    fail "$(bounded_where "$line"): '$command' did not finish in time"
  fi
  fail "$(bounded_where "$line"): '$command' ended with status $status"
}
set -E
trap 'bounded_on_error "$?" "$LINENO" "$BASH_COMMAND"' ERR

poll() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  while :; do
    "$@" && return 0
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

wait_for() {
  local limit=$1 what=$2
  shift 2
  poll "$limit" "$@" || fail "$what (waited $limit s)"
}

time_limit() {
  local limit=$1
  # A watchdog of its own, ended by its id: a sleep that it ends itself when it is told to stop.
  bash -c 'sleep "$1" & s=$!; trap "kill $s 2>/dev/null; exit 0" TERM; wait "$s" && kill -TERM "$2"' \
    time-limit "$limit" "$$" </dev/null >/dev/null 2>&1 &
  bounded_watchdog=$!
  trap 'bounded_watchdog=""; fail "the time limit of '"$limit"' s was reached"' TERM
}

# Stops the watchdog; the scripts call it first thing in their cleanup.
bounded_stop() {
  if [ -n "$bounded_watchdog" ]; then kill "$bounded_watchdog" 2>/dev/null || true; fi
  bounded_watchdog=""
  rm -f "$bounded_failed"
}

# The X tools, each bounded; a tool that does not finish in time is named with its arguments.
bounded_x() {
  local status=0
  timeout -k 5 "$x_tool_limit" "$@" || status=$?
  if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    echo "note: '$*' did not finish within $x_tool_limit s" >&2
  fi
  return "$status"
}
xdotool() { bounded_x xdotool "$@"; }
xwininfo() { bounded_x xwininfo "$@"; }
xprop() { bounded_x xprop "$@"; }
xclip() { bounded_x xclip "$@"; }
setxkbmap() { bounded_x setxkbmap "$@"; }
import() { bounded_x import "$@"; }

#!/usr/bin/env bash
# Drives grid_host.exe under Wine on an X display with xdotool, as a person would, and checks what the
# grid reported through the host's event log, the X clipboard and screenshots.
#   drive_grid.sh HOST_EXE OUT_DIR
# DISPLAY and WINEPREFIX must be set (LANG=ru_RU.UTF-8 with its LOCPATH for Russian dialogs). Works with
# or without a window manager. Screenshots of failed checks, and a few others, stay in OUT_DIR.
# A failed check is counted and the run goes on; every wait is bounded (an event up to 30 s, a window up
# to 120 s), the whole run by RPOVIEW_DRIVEN_LIMIT seconds (default 480), and anything else that fails
# ends the run with its step and line (tests/e2e/bounded.sh).
set -uo pipefail
[ -n "${DISPLAY:-}" ] || { echo "FAIL no display: DISPLAY must name an X server"; exit 1; }
host=$1
out=$2
source "$(dirname "$0")/../e2e/bounded.sh"
wine=${RPOVIEW_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.txt
passed=0
failed=0
pid=
log=
failure_shot="$out/failure.png"
cleanup() {
  trap - ERR
  set +e
  bounded_stop
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  setxkbmap us 2>/dev/null
}
trap cleanup EXIT
time_limit "${RPOVIEW_DRIVEN_LIMIT:-480}"

shot() { import -window root "$out/$1.png"; }
check() {  # check NAME COMMAND...
  local name=$1
  shift
  if "$@"; then
    echo "ok   $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name"
    failed=$((failed + 1))
    shot "fail-$failed"
    echo "     screenshot $out/fail-$failed.png; log $log"
  fi
}
pos=0  # events are matched in order: a match moves past its line
logged_after_pos() {
  local n
  n=$(tail -n +$((pos + 1)) "$log" 2>/dev/null | grep -n -x -F -- "$1" | head -n 1 | cut -d: -f1) || true
  [ -n "$n" ] || return 1
  pos=$((pos + n))
}
waitlog() { poll 30 logged_after_pos "$1"; }  # waits up to 30 s for a line after the last match that holds $1 whole
lastlog() { { grep -F -- "$1" "$log" || true; } | tail -n 1; }
# xdotool types a character reliably only when its keysym is in the active X layout (FACTS.md), so the
# layout follows the script of what is typed.
kbd() {
  setxkbmap "$1"
  sleep 0.3
}
click() {  # click X Y [BUTTON]: screen coordinates
  xdotool mousemove "$1" "$2" click "${3:-1}"
  sleep 0.3
}

# Starts the host with the given arguments and a fresh log; sets win, ox, oy (the client's origin on
# the screen) and spans (the column widths with their grid line).
# The host's window (of this process only: not one an earlier run left), once it logged that it is ready.
host_ready() {
  win=$(xdotool search --all --pid "$pid" --name '^rpoview grid host$' 2>/dev/null | head -n 1) || true
  [ -n "$win" ] && grep -q '^ready' "$log" 2>/dev/null
}
start_host() {
  step "the host: $*"
  log="$out/events-$1.txt"
  shift
  rm -f "$log"
  pos=0
  "$wine" "$host" --log "Z:${log//\//\\}" "$@" >>"$out/wine.txt" 2>&1 &
  pid=$!
  win=
  if ! poll 120 host_ready; then
    echo "FAIL the host's window did not appear and log that it is ready within 120 s"
    failed=$((failed + 1))
    return 1
  fi
  eval "$(xwininfo -id "$win" | awk '/Absolute upper-left X/ {print "ox=" $NF} /Absolute upper-left Y/ {print "oy=" $NF}')"
  read -r -a spans <<<"$(grep '^columns ' "$log" | cut -d' ' -f2-)"
  # No window manager: nothing gives the focus but a click; the top strip takes it harmlessly.
  click $((ox + 5)) $((oy + 5))
  sleep 0.3
}
host_ended() { ! kill -0 "$pid" 2>/dev/null; }
# Waits up to 30 s for the host to end by itself, then ends it.
end_host() {
  poll 30 host_ended || kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}
stop_host() {
  xdotool key alt+F4
  end_host
}

# Geometry at 96 dpi: the grid below a top strip of 22 pixels, rows of 18 pixels and a grid line.
top_strip=22
row_h=19
col_left() { local x=0 c; for ((c = 0; c < $1; c++)); do x=$((x + spans[c])); done; echo "$x"; }
cx() { echo $((ox + $(col_left "$1") + 8)); }                  # inside column $1
cy() { echo $((oy + top_strip + row_h * $1 + row_h / 2)); }      # row $1 on the screen (0: the header)
cell() { click "$(cx "$1")" "$(cy "$2")" "${3:-1}"; }

# Generated records: identifiers R, E, C, a digit or a small r by the row number's rest by 5; the kind
# is "Письмо заказное" on even rows, "Бандероль" on odd ones.
kind() { if (($1 % 2 == 0)); then echo "Письмо заказное"; else echo "Бандероль"; fi; }

echo "== the grid over a million generated records"
start_host grid --rows 1000000 || exit 1
check "the window shows 1,000,001 rows" grep -q -x 'ready rows=1000001 cols=4' "$log"
shot 01-start

cell 2 0
check "a header click is reported" waitlog "header-click col=2"

cell 1 3
check "a click makes a cell current" waitlog "current col=1 row=3"
sleep 0.6  # past the double-click time: a second, separate click
cell 1 3
check "a click on the current cell opens the editor" waitlog "editor open col=1 row=3"
kbd us
xdotool type --delay 80 "RX7"
check "each typed character is handed over" waitlog "cell-text col=1 row=3 text='RX'"
shot 02-editor
xdotool key Return
check "Enter hands the text over once more" waitlog "cell-text col=1 row=3 text='RX7'"
check "... and closes the editor" waitlog "editor closed"

cell 3 5
check "another cell made current" waitlog "current col=3 row=5"
sleep 0.6
cell 3 5
check "the editor opens on it" waitlog "editor open col=3 row=5"
kbd ru
xdotool type --delay 120 "Щука ёж"
kbd us
shot 03-cyrillic
xdotool key Return
check "Cyrillic typed into a cell arrives whole" waitlog "cell-text col=3 row=5 text='Щука ёж'"

cell 3 6
sleep 0.6
cell 3 6
check "the editor opens on row 6" waitlog "editor open col=3 row=6"
xdotool type --delay 80 "zz"
check "the change is handed over" waitlog "cell-text col=3 row=6 text='zz'"
xdotool key Escape
check "Escape hands the old text back" waitlog "cell-text col=3 row=6 text='$(kind 6)'"
check "... and closes the editor" waitlog "editor closed"

cell 3 7
sleep 0.6
cell 3 7
check "the editor opens on row 7" waitlog "editor open col=3 row=7"
xdotool type --delay 120 "a|b"
sleep 0.3
shot 04-refused-bar
xdotool key Return
check "'|' is refused, the rest typed goes in" waitlog "cell-text col=3 row=7 text='ab'"
check "no text with '|' was handed over" bash -c "! grep -q \"^cell-text.*|\" '$log'"

cell 0 2
check "a cell of the first column made current" waitlog "current col=0 row=2"
cell 2 9 3
check "a right-click names the cell under the pointer" waitlog "context col=2 row=9"
check "... and copies its text" waitlog "copied text='ra000000009ru'"
check "... which the X clipboard holds" test "$(xclip -o -selection clipboard 2>/dev/null)" = "ra000000009ru"
check "... and the current cell stays" test "$(lastlog 'current ')" = "current col=0 row=2"
cell 1 0 3
check "a right-click on a header cell names it" waitlog "context col=1 row=0"

xdotool key Down
check "Down moves one row" waitlog "current col=0 row=3"
xdotool key Next
paged() { moved=$(lastlog "current col=0 row=" | sed 's/.*row=//') && [ "${moved:-0}" -gt 10 ]; }
poll 30 paged || true
check "PgDn moves a page (to row $moved)" test "${moved:-0}" -gt 10
xdotool key ctrl+End
check "Ctrl+End goes to the last record" waitlog "current col=3 row=1000000"
xdotool key Home
check "Home goes to the first column" waitlog "current col=0 row=1000000"
shot 05-last-row
xdotool key ctrl+Home
check "Ctrl+Home goes back to the first record" waitlog "current col=0 row=1"
check "... and to the top" waitlog "top row=1"

# The vertical scroll bar's thumb, dragged from the top to the middle of its track: the view follows
# when it is let go, to a row far beyond the 16 bits of WM_VSCROLL's own position.
width=$(xwininfo -id "$win" | awk '/Width:/ {print $2}')
height=$(xwininfo -id "$win" | awk '/Height:/ {print $2}')
bar_x=$((ox + width - 8))
xdotool mousemove "$bar_x" $((oy + top_strip + 22)) mousedown 1
sleep 0.2
xdotool mousemove "$bar_x" $((oy + top_strip + (height - top_strip) / 4)) sleep 0.2 \
  mousemove "$bar_x" $((oy + top_strip + (height - top_strip) / 2)) sleep 0.3 mouseup 1
scrolled() { top=$(lastlog "top row=" | sed 's/.*row=//') && [ "${top:-0}" -gt 65535 ]; }
poll 30 scrolled || true
check "a thumb drag reaches row $top, beyond 65,535" test "${top:-0}" -gt 65535
shot 06-thumb-middle

# Column 1's right border dragged 40 pixels to the right.
border=$((ox + $(col_left 2) - 1))
xdotool mousemove "$border" $((oy + top_strip + 9)) mousedown 1 sleep 0.2 \
  mousemove $((border + 20)) $((oy + top_strip + 9)) sleep 0.2 mousemove $((border + 40)) $((oy + top_strip + 9)) \
  sleep 0.2 mouseup 1
check "dragging a header border sizes the column" waitlog "span col=1 width=$((spans[1] + 40))"
# A key after the drag, once handled, tells that the drag's own events have all been handled too.
xdotool key Down
check "a key after the drag is handled" waitlog "current col=0 row=2"
check "... and is no header click" test "$(grep -c '^header-click' "$log")" = 1
shot 07-resized
# The save button, enabled by the edits, and its hint.
xdotool mousemove $((ox + 292 + 20)) $((oy + 10)) sleep 0.2 mousemove $((ox + 292 + 22)) $((oy + 11))
sleep 1.5
shot 08-save-hint
stop_host

echo "== dialogs"
dialog() {  # dialog PROBE KEY EXPECTED [SHOT]: shows a dialog alone, answers it with a key
  start_probe "$1" || return 0
  [ -n "${4:-}" ] && shot "$4"
  xdotool key "$2"
  check "$1 answered with $2: $3" waitlog "$3"
  finish_probe
}
finish_probe() { end_host; }
probe_shown() {
  box=$(xdotool search --all --pid "$pid" --name "$probe_title" 2>/dev/null | tail -n 1) || true
  [ -n "$box" ]
}
start_probe() {
  step "the $1 dialog"
  log="$out/events-$1.txt"
  rm -f "$log"
  pos=0
  "$wine" "$host" --log "Z:${log//\//\\}" --probe "$@" >>"$out/wine.txt" 2>&1 &
  pid=$!
  local box=
  if ! poll 120 probe_shown; then
    echo "FAIL the $1 dialog did not appear within 120 s"
    failed=$((failed + 1))
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
    return 1
  fi
  sleep 0.5
  # Without a window manager nothing gives it the keyboard but a click: on its text, near its corner.
  eval "$(xwininfo -id "$box" | awk '/Absolute upper-left X/ {print "bx=" $NF} /Absolute upper-left Y/ {print "by=" $NF}')"
  click $((bx + 6)) $((by + 6))
}
probe_title='^Внемание!$'
dialog ask-yesno Escape "answer No" 09-question-yes-no
dialog ask-yesnocancel Escape "answer Cancel"
dialog ask-yesnocancel Return "answer Yes" 10-question-yes-no-cancel
probe_title='^grid_host$'
dialog message Return "message closed" 11-message
dialog error Return "error closed" 12-error
start_probe wait 20000
shot 13-wait-notice
xdotool key Return  # the notice's Cancel button has the focus
check "Cancel on the wait notice ends the wait, the owner disabled meanwhile" \
  waitlog "wait cancelled owner-disabled=1 owner-enabled-after=1"
finish_probe

echo "$passed passed, $failed failed"
exit $((failed > 0))

#!/usr/bin/env bash
# Two windows of the real program on one file, both saving, on a desktop with a window manager
# (openbox), in a real X server (run it under tests/e2e/on_xvfb.sh):  two_windows.sh <rpoview binary> [<screenshots>]
# Neither window's save replaces what the other saved without the question "Файл <path> был изменен
# другой программой после открытия.\nЗаменить его?": No leaves the file as the other window saved it,
# Yes saves over it, and a window's own next save asks nothing. Once for a plain file, once for an
# archive. The questions are kept as screenshots (default: a new temporary folder, named at the end);
# every wait is bounded, the whole run by RPOVIEW_E2E_LIMIT seconds (default 240); a failure names
# its step.
set -euo pipefail
program=$(realpath "$1")
shots=${2:-$(mktemp -d /tmp/rpoview-two-windows.XXXXXX)}
mkdir -p "$shots"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/bounded.sh"
time_limit "${RPOVIEW_E2E_LIMIT:-240}"
failure_shot="$shots/failure.png"

work=$(mktemp -d)
pids=()
cleanup() {
  trap - ERR
  set +e
  bounded_stop
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

shot() { import -window root "$shots/$1.png" 2>/dev/null || true; }

mkdir -p "$work/files" "$work/temp" "$work/data"
export TMPDIR="$work/temp" XDG_DATA_HOME="$work/data"

step "openbox starts"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
openbox_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_for 60 "no window manager" openbox_ready

# start NAME FILE: starts the program on FILE (from the files' folder) and waits for its own visible
# window: sets pid_NAME and win_NAME. An X server on a loaded machine now and then refuses a connection:
# the program then ends at once with "rpoview: no display" and is started again, up to three times.
start() {
  local p w status
  for try in 1 2 3; do
    (cd "$work/files" && exec "$program" "$2") 2>"$work/stderr" &
    p=$!
    w=""
    local end=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$end" ]; do
      w=$(xdotool search --all --onlyvisible --pid "$p" --name '^Просмотровщик файлов РПО' 2>/dev/null | head -n 1 || true)
      [ -n "$w" ] && break
      kill -0 "$p" 2>/dev/null || break
      sleep 0.1
    done
    if [ -n "$w" ]; then
      pids+=("$p")
      printf -v "pid_$1" '%s' "$p"
      printf -v "win_$1" '%s' "$w"
      return 0
    fi
    kill -0 "$p" 2>/dev/null && { kill "$p"; fail "no window within 60 s"; }
    status=0
    wait "$p" || status=$?
    [ "$status" -eq 1 ] && [ "$(cat "$work/stderr")" = "rpoview: no display" ] || fail "the program ended with $status: $(cat "$work/stderr")"
    echo "note: the X server refused a connection (try $try); starting again" >&2
  done
  fail "no window after three starts"
}

# Points of the table and the top strip, relative to a window's client area: the first column of the
# first and second record rows; the save button.
col0_x=12
row1_y=52
row2_y=71
save_x=314
top_y=10

# click NAME X Y: a click at X Y of window NAME's client area, the window raised first (both windows
# are placed alike, one over the other).
click() {
  local w="win_$1" cx cy
  xdotool windowactivate --sync "${!w}" 2>/dev/null || fail "window $1 cannot be raised"
  sleep 0.2
  eval "$(xwininfo -id "${!w}" | awk '/Absolute upper-left X/ { print "cx=" $NF } /Absolute upper-left Y/ { print "cy=" $NF }')"
  xdotool mousemove $((cx + $2)) $((cy + $3)) click 1
}
# edit NAME Y TEXT: types TEXT into the first cell of the record row at Y (typing replaces the cell).
edit() {
  click "$1" "$col0_x" "$2"
  sleep 0.5
  xdotool type --delay 60 "$3"
  xdotool key Return
  sleep 0.3
}
# wait_until COMMAND...: up to 60 s for COMMAND to succeed.
wait_until() { poll 60 "$@"; }
question() { xdotool search --onlyvisible --name '^Внемание!$' 2>/dev/null | head -n 1 || true; }
asked() { [ -n "$(question)" ]; }
not_asked() { [ -z "$(question)" ]; }
# answer SHOT yes|no: waits for the question, keeps a screenshot of it, and answers it with a key:
# Return (Да, the default) or Escape (Нет).
answer() {
  local box="" bx by
  wait_until asked || fail "no question came"
  box=$(question)
  sleep 0.5
  shot "$1"
  eval "$(xwininfo -id "$box" | awk '/Absolute upper-left X/ { print "bx=" $NF } /Absolute upper-left Y/ { print "by=" $NF }')"
  xdotool mousemove $((bx + 6)) $((by + 6)) click 1
  sleep 0.3
  if [ "$2" = yes ]; then xdotool key Return; else xdotool key Escape; fi
  wait_until not_asked || fail "the question stayed"
}
# no_question_for SECONDS: no question comes.
no_question_for() {
  local end=$((SECONDS + $1))
  while [ "$SECONDS" -lt "$end" ]; do
    not_asked || fail "a question came"
    sleep 0.1
  done
}
# stop NAME ASKS: closes window NAME as a window manager's close button does and waits up to 20 s for
# the program to end with 0. ASKS says whether the close question comes (unsaved changes, which a save
# into a plain file leaves); it is answered No (Tab from Да to Нет, then space).
stop() {
  local p="pid_$1" w="win_$1" status=0 box bx by
  timeout -k 5 30 python3 "$here/close_window.py" "${!w}"
  if [ "$2" = asks ]; then
    wait_until asked || fail "the close of window $1 asked nothing"
    box=$(question)
    sleep 0.5
    eval "$(xwininfo -id "$box" | awk '/Absolute upper-left X/ { print "bx=" $NF } /Absolute upper-left Y/ { print "by=" $NF }')"
    xdotool mousemove $((bx + 6)) $((by + 6)) click 1
    sleep 0.3
    xdotool key Tab
    sleep 0.3
    xdotool key space
  fi
  ended() { ! kill -0 "${!p}" 2>/dev/null; }
  wait_for 60 "window $1 did not close" ended
  wait "${!p}" || status=$?
  [ "$status" -eq 0 ] || fail "window $1 ended with $status"
}

# The records in Windows-1251; each expected file is the sample with some first cells changed.
records() {  # records FIRST SECOND
  printf 'Номер|ШПИ|Сумма\r\n%s|RA111|10\r\n%s|RB222|20\r\n' "$1" "$2" | iconv -f UTF-8 -t CP1251
}

# run KIND FILE HOLDS ASKS: the whole play on FILE, whose record file HOLDS prints (the file itself, or
# the archive's entry); ASKS: whether the close asks (see stop).
run() {
  local kind=$1 file=$2 holds=$3 asks_at_close=$4
  is() { records "$1" "$2" > "$work/expected"; $holds > "$work/now" 2>/dev/null && cmp -s "$work/now" "$work/expected"; }

  step "$kind: two windows open the file"
  start A "$file"
  start B "$file"
  sleep 1

  step "$kind: window A saves first"
  edit A $row1_y A7
  click A $save_x $top_y
  wait_until is A7 2 || fail "the file does not hold A's edit"
  no_question_for 1

  step "$kind: window B saves over it, asked, and says No"
  edit B $row1_y B8
  click B $save_x $top_y
  answer "$kind-1-B-asked" no
  sleep 1
  is A7 2 || fail "No changed the file"

  step "$kind: window B saves again and says Yes"
  click B $save_x $top_y
  answer "$kind-2-B-asked-again" yes
  wait_until is B8 2 || fail "Yes did not save B's table"

  step "$kind: window B's next save asks nothing"
  edit B $row2_y B9
  click B $save_x $top_y
  wait_until is B8 B9 || fail "B's second save did not reach the file"
  no_question_for 1

  step "$kind: window A saves over B's saves after Yes"
  edit A $row2_y A6
  click A $save_x $top_y
  answer "$kind-3-A-asked" yes
  wait_until is A7 A6 || fail "Yes did not save A's table"

  step "$kind: both windows close"
  stop A "$asks_at_close"
  stop B "$asks_at_close"
  left=("$TMPDIR"/Tmp*)
  [ ! -e "${left[0]}" ] || fail "working folders left: ${left[*]}"
  beside=$(ls -A "$work/files" | grep -v -x -e ОБЩИЙ.12F -e АРХИВ.13F || true)
  [ -z "$beside" ] || fail "beside the file: $beside"
  echo "ok: $kind: two windows on one file, both saving, asked before each other's save was replaced"
}

records 1 2 > "$work/files/ОБЩИЙ.12F"
file_holds() { cat "$work/files/ОБЩИЙ.12F"; }
run "plain file" "ОБЩИЙ.12F" file_holds asks

step "making the archive"
mkdir -p "$work/packing"
records 1 2 > "$work/packing/АРХИВ.13F"
printf 'kept\r\n' > "$work/packing/readme.txt"
(cd "$work/packing" && timeout 60 7zz a -tzip -bso0 -bsp0 "$work/files/АРХИВ.13F" АРХИВ.13F readme.txt) || fail "7zz"
entry_holds() { timeout 60 7zz e -so "$work/files/АРХИВ.13F" АРХИВ.13F; }
run "archive" "АРХИВ.13F" entry_holds silent
step "the archive's other entry"
[ "$(timeout 60 7zz e -so "$work/files/АРХИВ.13F" readme.txt)" = "$(printf 'kept\r')" ] || fail "readme.txt changed"

echo "two_windows: all checks passed (screenshots in $shots)"

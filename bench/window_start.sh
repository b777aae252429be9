#!/usr/bin/env bash
# How long each program takes from its start until its window shows a generated file of a million
# records (about 200 MB): the Linux program against the Windows one under Wine, or any programs.
#   bench/window_start.sh <make_sample> <program> [<program>...]
# A program whose name ends in .exe is started with Wine (RPOVIEW_WINE, else wine64; WINEPREFIX and the
# rest of Wine's environment come from the caller). Each is started RPOVIEW_START_RUNS times (default
# 3) and closed again as a user closes it (so that its working copy goes); the script prints each run,
# each program's median, and the ratio of every median to the first program's. It reports and never
# fails on a figure. Without DISPLAY it starts an Xvfb of its own.
# The file is made once, with the benchmarks' name and seed, in RPOVIEW_BENCH_DIR (default: the
# temporary folder), so rpoview-bench and this script share it.
# Every wait is bounded (tests/e2e/bounded.sh): a window two minutes, a close 30 s, each X tool 30 s.
set -euo pipefail
[ "$#" -ge 2 ] || { echo "usage: $0 <make_sample> <program> [<program>...]" >&2; exit 2; }
make_sample=$1
shift
programs=("$@")
runs=${RPOVIEW_START_RUNS:-3}
records=1000000
here=$(cd "$(dirname "$0")" && pwd)
close_window="$here/../tests/e2e/close_window.py"
source "$here/../tests/e2e/bounded.sh"
wine=${RPOVIEW_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}

pid=""
xvfb_pid=""
cleanup() {
  trap - ERR
  set +e
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  step "an X server"
  number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
  xvfb_pid=$!
  poll 60 test -s "$number" || true
  export DISPLAY=":$(head -n 1 "$number")"
  rm -f "$number"
  [ "$DISPLAY" != ":" ] || fail "Xvfb did not start within 60 s"
fi

folder=${RPOVIEW_BENCH_DIR:-${TMPDIR:-/tmp}}
file="$folder/rpoview-bench-$records.12F"
if [ ! -s "$file" ]; then
  step "generating $file"
  mkdir -p "$folder"
  timeout -k 5 600 "$make_sample" "$file.part" "$records" 7
  mv "$file.part" "$file"
fi
echo "file: $file ($(($(stat -c %s "$file") / 1000000)) MB, $records records)"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The visible main window of process $pid (not one an earlier run left), or nothing.
visible_window() { xdotool search --all --onlyvisible --pid "$pid" --name '^Просмотровщик файлов РПО' 2>/dev/null | head -n 1 || true; }
program_ended() { ! kill -0 "$pid" 2>/dev/null; }

# One start: sets elapsed to the milliseconds until the window is visible, or to nothing when it did
# not show within two minutes.
start_once() {
  local program=$1 arg win="" started
  elapsed=""
  local -a run=("$program")
  arg=$file
  if [[ "$program" == *.exe ]]; then
    run=("$wine" "$program")
    arg="Z:${file//\//\\}"
  fi
  started=$(now_ms)
  "${run[@]}" "$arg" >/dev/null 2>&1 &
  pid=$!
  local end=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$end" ]; do
    win=$(visible_window)
    if [ -n "$win" ]; then
      elapsed=$(($(now_ms) - started))
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  if [ -n "$win" ]; then
    # Closed as a user closes it: nothing was edited, so the working copy goes and nothing is asked.
    timeout -k 5 30 python3 "$close_window" "$win" || true
    poll 30 program_ended || echo "  note: the program did not end within 30 s of its close; killed"
  fi
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

median() { printf '%s\n' "$@" | sort -n | LC_ALL=C awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

medians=()
for program in "${programs[@]}"; do
  times=()
  for ((i = 1; i <= runs; ++i)); do
    step "$program: run $i"
    start_once "$program"
    if [ -z "$elapsed" ]; then
      echo "  $program: run $i: no window within two minutes"
      continue
    fi
    echo "  $program: run $i: $elapsed ms"
    times+=("$elapsed")
  done
  if [ "${#times[@]}" -gt 0 ]; then medians+=("$(median "${times[@]}")"); else medians+=(""); fi
done

echo "Window start on $records records, median of $runs runs:"
for i in "${!programs[@]}"; do
  line=$(printf '  %-60s %s ms' "${programs[i]}" "${medians[i]:-?}")
  if [ "$i" -gt 0 ] && [ -n "${medians[i]}" ] && [ -n "${medians[0]}" ] && [ "${medians[0]}" -gt 0 ]; then
    line+=$(LC_ALL=C awk -v a="${medians[i]}" -v b="${medians[0]}" 'BEGIN { printf "   %.2f times the first", a / b }')
  fi
  echo "$line"
done

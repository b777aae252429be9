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
# temporary folder), so rpoview-bench and this script share it; RPOVIEW_START_RECORDS sets another
# number of records (10000000 for the large file).
# In the same run it measures the floor: the system's copy of the file (cp, which copies in the kernel)
# and the first program's start on a file of one record; each program's median is also given against
# that floor. Each run's peak resident memory (of the program, or of the Wine process) is printed too.
# Every wait is bounded (tests/e2e/bounded.sh): a window two minutes, a close 30 s, each X tool 30 s.
set -euo pipefail
[ "$#" -ge 2 ] || { echo "usage: $0 <make_sample> <program> [<program>...]" >&2; exit 2; }
make_sample=$1
shift
programs=("$@")
runs=${RPOVIEW_START_RUNS:-3}
records=${RPOVIEW_START_RECORDS:-1000000}
here=$(cd "$(dirname "$0")" && pwd)
close_window="$here/../tests/e2e/close_window.py"
source "$here/../tests/e2e/bounded.sh"
wine=${RPOVIEW_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}

# The Windows program asks for its archiver before it shows any file: without one beside it every run
# would wait its two minutes for a window that never comes.
for program in "${programs[@]}"; do
  if [[ "$program" == *.exe ]] && [ ! -f "$(dirname "$program")/7zg.exe" ]; then
    echo "$0: $program has no 7zg.exe beside it (scripts/test-windows.sh puts one there)" >&2
    exit 2
  fi
done

pid=""
xvfb_pid=""
cleanup() {
  trap - ERR
  set +e
  if [ -n "$pid" ]; then pkill -KILL -P "$pid" 2>/dev/null; kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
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

tiny="$folder/rpoview-bench-tiny.12F"
"$make_sample" "$tiny" 1 7

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The visible main window of the program that time(1) started as $pid (not one an earlier run left),
# or nothing.
visible_window() {
  local child
  child=$(pgrep -P "$pid" 2>/dev/null | head -n 1 || true)
  [ -n "$child" ] || return 0
  timeout 30 xdotool search --all --onlyvisible --pid "$child" --name '^Просмотровщик файлов РПО' 2>/dev/null | head -n 1 || true
}
program_ended() { ! kill -0 "$pid" 2>/dev/null; }

# One start: sets elapsed to the milliseconds until the window is visible, or to nothing when it did
# not show within two minutes, and peak to the run's peak resident memory in MiB.
start_once() {
  local program=$1 target=${2:-$file} arg win="" started
  elapsed=""
  peak=""
  local -a run=("$program")
  arg=$target
  if [[ "$program" == *.exe ]]; then
    run=("$wine" "$program")
    arg="Z:${target//\//\\}"
  fi
  local rss errors
  rss=$(mktemp)
  errors=$(mktemp)
  started=$(now_ms)
  /usr/bin/time -f %M -o "$rss" "${run[@]}" "$arg" >/dev/null 2>"$errors" &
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
  pkill -KILL -P "$pid" 2>/dev/null || true
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  if [ -s "$rss" ]; then peak=$(($(tail -n 1 "$rss") / 1024)); fi
  if [ -z "$win" ] && [ -s "$errors" ]; then
    echo "  the program's last words: $(grep -v -e '^Command ' -e '^[0-9]*$' "$errors" | tail -n 3 | tr '\n' ' ')"
  fi
  rm -f "$rss" "$errors"
}

median() { printf '%s\n' "$@" | sort -n | LC_ALL=C awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# The floor's parts: the kernel's copy of the file, and the first program's start on one record.
copies=()
tinies=()
for ((i = 1; i <= runs; ++i)); do
  copy="$folder/rpoview-bench-copy.12F"
  started=$(now_ms)
  cp "$file" "$copy"
  copies+=($(($(now_ms) - started)))
  rm -f "$copy"
  start_once "${programs[0]}" "$tiny"
  if [ -n "$elapsed" ]; then tinies+=("$elapsed"); fi
  echo "  floor: run $i: copy ${copies[-1]} ms, start on one record ${elapsed:-?} ms"
done
copy_median=$(median "${copies[@]}")
tiny_median=""
if [ "${#tinies[@]}" -gt 0 ]; then tiny_median=$(median "${tinies[@]}"); fi
floor=$((copy_median + ${tiny_median:-0}))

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
    echo "  $program: run $i: $elapsed ms, peak ${peak:-?} MiB"
    times+=("$elapsed")
  done
  if [ "${#times[@]}" -gt 0 ]; then medians+=("$(median "${times[@]}")"); else medians+=(""); fi
done

echo "Window start on $records records, median of $runs runs:"
echo "  floor: copy $copy_median ms + start on one record ${tiny_median:-?} ms = $floor ms"
for i in "${!programs[@]}"; do
  line=$(printf '  %-60s %s ms' "${programs[i]}" "${medians[i]:-?}")
  if [ -n "${medians[i]}" ] && [ "$floor" -gt 0 ]; then
    line+=$(LC_ALL=C awk -v a="${medians[i]}" -v b="$floor" 'BEGIN { printf "   %.2f times the floor", a / b }')
  fi
  if [ "$i" -gt 0 ] && [ -n "${medians[i]}" ] && [ -n "${medians[0]}" ] && [ "${medians[0]}" -gt 0 ]; then
    line+=$(LC_ALL=C awk -v a="${medians[i]}" -v b="${medians[0]}" 'BEGIN { printf ", %.2f times the first", a / b }')
  fi
  echo "$line"
done

#!/usr/bin/env bash
# The real rpocheck as a user runs it, on Linux or (rpocheck.exe) under Wine:
#   rpocheck_program.sh <program> <source folder> <version> [<quiet 7zg.exe>]
# The bundled samples (plain and zipped, the archive unpacked by the real 7-Zip beside the program), a
# folder, names with blanks and Cyrillic, files that cannot be read (missing, empty, password-protected,
# not an archive though it looks like one), a binary file, the three formats read by independent readers
# (Python's csv and json), the exit statuses, the messages on standard error, and no working folder left
# below Temp. On Windows also wildcards, and the report's CR LF line ends in a pipe.
# Wine: RPOVIEW_WINE, else wine64; WINEPREFIX and the rest of Wine's environment come from the caller.
# On Windows the program runs from a folder of the run's own with the archiver beside it: the console
# 7za.exe that lies beside <program> as 7zg.exe, behind <quiet 7zg.exe> (a window program, as the real
# 7zg.exe is) when given, so that 7-Zip's console output stays out of rpocheck's.
set -euo pipefail
program=$(realpath "$1")
source_dir=$2
version=$3

windows=0
run=("$program")
if [[ "$program" == *.exe ]]; then
  windows=1
  wine=${RPOVIEW_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
  run=("$wine" "$program")
  export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
  [ -f "$(dirname "$program")/7zg.exe" ] || { echo "FAIL: no 7zg.exe beside $program" >&2; exit 1; }
fi

work=$(mktemp -d)
if [ "$windows" = 1 ] && [ -n "${4:-}" ]; then
  mkdir "$work/program"
  cp "$program" "$work/program/rpocheck.exe"
  cp "$(dirname "$program")/7zg.exe" "$work/program/7za.exe"
  cp "$4" "$work/program/7zg.exe"
  program="$work/program/rpocheck.exe"
  run=("$wine" "$program")
fi
restore_temp=""
cleanup() {
  if [ -n "$restore_temp" ]; then eval "$restore_temp" || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
passed=0
ok() {
  echo "ok: $*"
  passed=$((passed + 1))
}

# A path as the program is given it: on Windows through Wine's drive Z:, which is the Unix root.
path_arg() {
  if [ "$windows" = 1 ]; then
    local p=$1
    printf 'Z:%s' "${p//\//\\}"
  else
    printf '%s' "$1"
  fi
}

# as_file <name> <format>: the report on standard input with the file name replaced by FILE (the name as
# the format writes it: JSON doubles the backslashes of a Windows path).
as_file() {
  local name=$1
  if [ "$2" = json ]; then name=${name//\\/\\\\}; fi
  sed "s|$(printf '%s' "$name" | sed 's/[][\\|.*^$]/\\&/g')|FILE|g"
}

# check_run <step> <expected status> <args...>: runs the program (at most 120 s) with stdout in
# $work/out and stderr in $work/err, CR LF turned into LF.
status=0
check_run() {
  local step=$1 expected=$2
  shift 2
  status=0
  timeout 120 "${run[@]}" "$@" < /dev/null > "$work/out.raw" 2> "$work/err.raw" || status=$?
  tr -d '\r' < "$work/out.raw" > "$work/out"
  tr -d '\r' < "$work/err.raw" > "$work/err"
  [ "$status" = "$expected" ] || {
    echo "--- stdout:" >&2; head -20 "$work/out" >&2; echo "--- stderr:" >&2; cat "$work/err" >&2
    fail "$step: exit status $status, expected $expected"
  }
}
expect_err() {  # expect_err <step> <text>: standard error is exactly the text and a line end
  [ "$(cat "$work/err")" = "$2" ] || fail "$1: standard error is '$(cat "$work/err")', expected '$2'"
}

folder="$work/папка с пробелами"
temp="$work/временная папка"
mkdir -p "$folder" "$temp"
cp "$source_dir/examples/DEMO.12F" "$folder/Файл РПО.12F"
cp "$source_dir/examples/DEMO.13F" "$folder/DEMO.13F"

# The working folders go below the user's Temp folder: TMPDIR on Linux; on Windows the Temp value of
# HKEY_CURRENT_USER\Environment, set to this run's folder for its length and put back afterwards.
if [ "$windows" = 1 ]; then
  reg() { "$wine" reg "$@" </dev/null 2>/dev/null | tr -d '\r'; }
  old=$(reg query 'HKCU\Environment' /v Temp | sed -n 's/^ *Temp  *\(REG_[A-Z_]*\)  *\(.*\)$/\1 \2/p')
  if [ -n "$old" ]; then
    restore_temp="reg add 'HKCU\\Environment' /v Temp /t ${old%% *} /d '${old#* }' /f >/dev/null"
  else
    restore_temp="reg delete 'HKCU\\Environment' /v Temp /f >/dev/null"
  fi
  reg add 'HKCU\Environment' /v Temp /t REG_SZ /d "$(path_arg "$temp")" /f >/dev/null
else
  export TMPDIR="$temp"
fi
no_working_folder() {
  [ -z "$(ls -A "$temp")" ] || fail "$1: left in Temp: $(ls -A "$temp")"
}

plain=$(path_arg "$folder/Файл РПО.12F")
zipped=$(path_arg "$folder/DEMO.13F")

# --- Version and help ---------------------------------------------------------------------------------
check_run "--version" 0 --version
[ "$(cat "$work/out")" = "rpocheck $version" ] || fail "--version printed '$(cat "$work/out")'"
ok "--version: rpocheck $version"
check_run "--help" 0 --help
[ "$(head -n 1 "$work/out")" = "Использование: rpocheck [--format=text|csv|json] ФАЙЛ..." ] || fail "--help: $(head -n 1 "$work/out")"
ok "--help"
check_run "no file" 2
expect_err "no file" "rpocheck: не названо ни одного файла
Использование: rpocheck [--format=text|csv|json] ФАЙЛ... (подробнее: rpocheck --help)"
ok "no file: status 2 with the usage"

# --- The samples ------------------------------------------------------------------------------------
check_run "the plain sample" 1 "$plain"
expect_err "the plain sample" ""
[ "$(head -n 1 "$work/out")" = "$plain: 300 записей" ] || fail "the plain sample's heading: $(head -n 1 "$work/out")"
[ "$(tail -n 1 "$work/out")" = "Итого: файлов 1, записей 300, замечаний 35 (из них предупреждений 13)." ] ||
  fail "the plain sample's totals: $(tail -n 1 "$work/out")"
grep -qxF "  строка 2: rh770097345ru — неверный ШПИ: знак 1 «r» вместо латинской заглавной буквы" "$work/out" ||
  fail "the plain sample: no finding for line 2"
ok "the plain sample: 300 records, 35 findings, 13 of them warnings"

# The zipped sample holds the same file: the same findings, in every format.
for format in text csv json; do
  check_run "the plain sample as $format" 1 --format=$format "$plain"
  as_file "$plain" $format < "$work/out" > "$work/plain.$format"
  check_run "the zipped sample as $format" 1 --format=$format "$zipped"
  expect_err "the zipped sample" ""
  no_working_folder "the zipped sample"
  as_file "$zipped" $format < "$work/out" > "$work/zipped.$format"
  cmp -s "$work/plain.$format" "$work/zipped.$format" || fail "the zipped sample's $format report differs from the plain one's"
done
ok "the zipped sample, unpacked by 7-Zip, reports what the plain one does, in all three formats"

# An archive whose file bears another name: the window would ask; the checker checks that file and says so.
mkdir "$work/другая"
cp "$source_dir/examples/DEMO.13F" "$work/другая/Архив РПО.13F"
renamed=$(path_arg "$work/другая/Архив РПО.13F")
check_run "an archive of another name" 1 --format=csv "$renamed"
expect_err "an archive of another name" "Название архива не совпадает с названием файла в архиве.
$renamed DEMO.13F
Проверен файл из архива."
as_file "$renamed" csv < "$work/out" | cmp -s - "$work/plain.csv" ||
  fail "an archive of another name: its file's findings differ from the plain sample's"
no_working_folder "an archive of another name"
ok "an archive whose file bears another name: that file checked, with a note on standard error"

# Both together: every identifier of one stands in the other.
check_run "both samples" 1 --format=csv "$plain" "$zipped"
python3 - "$work/out" "$plain" "$zipped" <<'PY' || fail "both samples: the CSV report"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8", newline="")))
assert rows[0] == ["file", "line", "identifier", "kind", "detail"], rows[0]
duplicates = [r for r in rows[1:] if r[3] == "duplicate"]
# 300 records, 11 of them without an identifier, in each file.
assert len(duplicates) == 2 * 289, len(duplicates)
first = [r for r in duplicates if r[0] == sys.argv[2] and r[1] == "2"]
assert first == [[sys.argv[2], "2", "rh770097345ru", "duplicate", "встречается 2 раза, ещё: " + sys.argv[3] + ", строка 2"]], first
assert len(rows) - 1 == 2 * 35 + 2 * 289, len(rows)
PY
ok "both samples: each of the 2 x 289 identifiers reported as a duplicate with its other place"

check_run "both samples as json" 1 --format=json "$plain" "$zipped"
python3 - "$work/out" "$plain" "$zipped" <<'PY' || fail "both samples: the JSON report"
import json, sys
report = json.load(open(sys.argv[1], encoding="utf-8"))
files = report["files"]
assert [f["file"] for f in files] == sys.argv[2:], files
for f in files:
    assert f["read"] is True and f["records"] == 300, f
    c = f["counts"]
    assert c["international"] + c["domestic"] + c["empty"] + c["other"] == 300, c
    assert c["empty"] == 11 and c["other"] == 11 and c["extraFields"] == 0 and c["notAnsi"] == 0, c
    assert sum(c["byFirstLetter"].values()) == c["international"], c
assert len(report["findings"]) == 2 * 35 + 2 * 289
assert sum(1 for f in report["findings"] if f["warning"]) == 2 * 13
PY
ok "both samples: the JSON report holds both files' counts and every finding"

# --- A folder -----------------------------------------------------------------------------------------
check_run "a folder" 1 --format=csv "$(path_arg "$folder")"
[ "$(cut -d, -f1 "$work/out" | sort -u | wc -l)" = 3 ] || fail "a folder: files $(cut -d, -f1 "$work/out" | sort -u)"
ok "a folder: both record files in it checked"

if [ "$windows" = 1 ]; then
  # Wildcards, and CR LF in a pipe.
  check_run "a wildcard" 1 --format=csv "$(path_arg "$folder")\\*.1?F"
  files=$(cut -d, -f1 "$work/out" | sed 1d | sort -u)
  [ "$(printf '%s\n' "$files" | wc -l)" = 2 ] || fail "a wildcard matched: $files"
  ok "a wildcard: *.1?F matched the record files of the folder"
  check_run "CR LF" 1 "$plain"
  [ "$(head -c 200 "$work/out.raw" | grep -c $'\r$')" -ge 1 ] || fail "the report in a pipe has no CR LF line ends"
  ok "the report in a pipe has CR LF line ends"
fi

# --- Files that cannot be read ----------------------------------------------------------------------
: > "$folder/Пустой.12F"
printf 'PK but no archive\r\n1|2|3\r\n' > "$folder/Не архив.12F"
cp "$source_dir/tests/check/fixtures/SECRET.13F" "$folder/Секрет.13F"
missing=$(path_arg "$folder/Нет такого.12F")
empty=$(path_arg "$folder/Пустой.12F")
notzip=$(path_arg "$folder/Не архив.12F")
secret=$(path_arg "$folder/Секрет.13F")
check_run "files that cannot be read" 2 "$missing" "$empty" "$secret" "$notzip" "$plain"
expect_err "files that cannot be read" "Файл $missing не найден
Файл $empty пустой!
Не удалось распаковать архив $secret, файл не открыт.
Не удалось распаковать архив $notzip, файл не открыт."
grep -qxF "$plain: 300 записей" "$work/out" || fail "the file after those that cannot be read was not checked"
grep -qxF "Итого: файлов 1, записей 300, замечаний 35 (из них предупреждений 13), не прочитано файлов 4." "$work/out" ||
  fail "files that cannot be read: $(tail -n 1 "$work/out")"
no_working_folder "files that cannot be read"
ok "missing, empty, password-protected and false archives: the window's messages, status 2, the rest checked"

# --- A binary file ------------------------------------------------------------------------------------
head -c 100000 /dev/urandom | tr -d '\000P' > "$folder/Двоичный.12F"
check_run "a binary file" 1 --format=json "$(path_arg "$folder/Двоичный.12F")"
python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); assert r["files"][0]["read"] and r["findings"]' "$work/out" ||
  fail "a binary file: the JSON report"
ok "a binary file: read in the code page, its garbage reported"

no_working_folder "the end"
echo "rpocheck_program: all $passed checks passed"

#!/usr/bin/env bash
# Bad command lines of the scripts a person runs: each is refused with its status and a line on
# stderr that names what is wrong, before the script does anything (builds, fuzzes, runs
# tests); and a ctest pattern that matches no test is a failure of scripts/update-references, not
# a run of nothing.
#   scripts.sh SOURCE_DIR BUILD_DIR
set -u
root=$1
build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/pelmaro-scripts-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
# shellcheck source=check_support.sh
source "$(dirname "$0")/check_support.sh"

# scripts/update-references works on the build/ beside it: played in a copy of the checkout's
# layout (a repository of its own) whose build/ is BUILD_DIR.
checkout="$work/checkout"
mkdir -p "$checkout/scripts" "$checkout/tests/fixtures/references"
ln -s "$root/scripts/update-references" "$checkout/scripts/update-references"
ln -s "$build" "$checkout/build"
git -C "$checkout" init -q

# check STATUS LINE-PATTERN COMMAND...: the command ends with STATUS and a line on stderr matches
# LINE-PATTERN (an extended regular expression); it makes nothing in the folder it runs in.
check() {
  local want=$1 pattern=$2
  shift 2
  mkdir -p "$work/run"
  (cd "$work/run" && timeout 120 "$@" >"$work/out" 2>"$work/err" </dev/null)
  local status=$?
  local what="${*#"$root"/}"
  [ "$status" -eq "$want" ] || fail "$what: status $status, not $want ($(head -c 300 "$work/err"))"
  grep -q -E -x -- "$pattern" "$work/err" || fail "$what: said \"$(head -c 300 "$work/err")\", not /$pattern/"
  [ -z "$(ls -A "$work/run")" ] || fail "$what: made $(ls -A "$work/run")"
  rm -rf "$work/run"
}

check 2 'fuzz: --seconds 0: at least 1' "$root/scripts/fuzz" script --seconds 0
check 2 'fuzz: --jobs 0: at least 1' "$root/scripts/fuzz" script --jobs 0
check 2 'fuzz: --seconds 1s: not a whole number' "$root/scripts/fuzz" script --seconds 1s
check 2 'update-references: --bogus: no such option \(scripts/update-references --help\)' \
  "$checkout/scripts/update-references" --bogus
check 1 'update-references: ctest failed \(status [0-9]+\): a test failed, or no test matches "NoTestIsNamedSo"' \
  "$checkout/scripts/update-references" NoTestIsNamedSo
session="$root/tests/sessions/run-session.sh"
check 2 'run-session: three arguments, not 2 \(--help explains them\)' "$session" "$build" "$work/none.txt"
check 2 "run-session: $work/none.txt: no such file \\(SESSION_FILE, a session of tests/fixtures/sessions/\\)" \
  "$session" "$build" "$work/none.txt" "$work/session"
check 2 "run-session: $work/none: no such folder \\(BUILD_DIR, the build folder\\)" \
  "$session" "$work/none" "$root/tests/fixtures/sessions/wifi.txt" "$work/session"
[ ! -e "$work/session" ] || fail "run-session made its WORK_DIR for a refused command line"

finish

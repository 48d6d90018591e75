#!/usr/bin/env bash
# The stand-in owns its port: a second stand-in on a port the first holds is refused (one line,
# status 1) and the first answers every request; bad arguments are refused with one line and
# status 2 instead of a stand-in that serves nothing or listens where nobody looks.
#   standin.sh PELMARO_STANDIN CATALOGUE
set -u
# shellcheck source=../support/standin_address.sh
source "$(dirname "$0")/../support/standin_address.sh"
standin=$1
catalogue=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/pelmaro-standin-check.XXXXXX")
first=""
trap '[ -n "$first" ] && kill "$first" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=check_support.sh
source "$(dirname "$0")/check_support.sh"

"$standin" --port 0 --catalogue "$catalogue" >"$work/first.log" 2>&1 &
first=$!
base=$(standin_address "$work/first.log" "$first") || { echo "FAIL: the first stand-in did not start: $(cat "$work/first.log")"; exit 1; }
port=${base##*:}

# check STATUS LINE-PATTERN ARGUMENT...: the stand-in ends at once with STATUS and one line on
# stderr, "pelmaro-standin: " then a line matching LINE-PATTERN, and never says it listens.
check() {
  local want=$1 pattern=$2
  shift 2
  timeout 20 "$standin" "$@" >"$work/out" 2>"$work/err" </dev/null
  local status=$?
  [ "$status" -eq "$want" ] || fail "$*: status $status, not $want ($(head -c 300 "$work/err"))"
  ! grep -q listening "$work/out" || fail "$*: listened: $(cat "$work/out")"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$*: not one line on stderr: $(head -c 600 "$work/err")"
  grep -q -E -- "^pelmaro-standin: $pattern\$" "$work/err" || fail "$*: said \"$(head -c 300 "$work/err")\", not /$pattern/"
}

mkdir "$work/empty"
check 1 "cannot listen on 127.0.0.1:$port: the port is held by another listener" --port "$port" --catalogue "$work/empty"
check 2 '--port abc: not a port \(0 to 65535\)' --port abc --catalogue "$catalogue"
check 2 '--port 65536: not a port \(0 to 65535\)' --port 65536 --catalogue "$catalogue"
check 2 '--port needs a value \(--help lists the options\)' --catalogue "$catalogue" --port
check 2 '--catalogue DIR is missing \(the project.s is tests/fixtures/standin\)' --port 0
check 2 "--catalogue $work/none: not a folder" --catalogue "$work/none" --port 0
check 2 '--host 0.0.0.0: loopback only \(127.0.0.1, ::1 or localhost\)' \
  --host 0.0.0.0 --port 0 --catalogue "$catalogue"
check 2 '--frobnicate: no such option \(--help lists the options\)' --frobnicate

# The first stand-in still answers every request.
for i in $(seq 20); do
  code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 10 "$base/nokaru_rd1")
  [ "$code" = 200 ] || { fail "request $i on the held port answered $code"; break; }
done

finish

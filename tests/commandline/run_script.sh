#!/usr/bin/env bash
# scripts/run from another folder: the relative paths it is given (--home, --screenshot, --input
# and the pictures of the script's "shot" lines) are taken from that folder, nothing lands in the
# checkout; and when its stand-in cannot listen (a port another holds) it stops with the
# stand-in's line and a failure, running nothing against the other server.
#
#   run_script.sh SOURCE_DIR BUILD_DIR
#
# scripts/run is played in a copy of the checkout's layout whose build step does nothing and
# whose build/ is BUILD_DIR, so the test builds nothing.
set -u
root=$1
build=$2
# shellcheck source=../support/standin_address.sh
source "$root/tests/support/standin_address.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/pelmaro-run-check.XXXXXX")
held=""
trap '[ -n "$held" ] && kill "$held" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=check_support.sh
source "$(dirname "$0")/check_support.sh"

checkout="$work/checkout"
mkdir -p "$checkout/scripts" "$checkout/tests/fixtures"
ln -s "$root/scripts/run" "$checkout/scripts/run"
ln -s "$root/scripts/standin-env" "$checkout/scripts/standin-env"
printf '#!/bin/sh\nexit 0\n' >"$checkout/scripts/build"
chmod +x "$checkout/scripts/build"
ln -s "$build" "$checkout/build"
ln -s "$root/tests/fixtures/standin" "$checkout/tests/fixtures/standin"
before=$(find "$checkout" "$root" -maxdepth 1 | sort)

caller="$work/caller"
mkdir -p "$caller"
printf 'wait 0.5\nshot middle.png\n' >"$caller/s.txt"
(cd "$caller" && PELMARO_STANDIN_PORT=0 timeout 300 "$checkout/scripts/run" --home home --input s.txt \
  --screenshot end.png) >"$work/run.out" 2>"$work/run.err"
status=$?
[ "$status" -eq 0 ] || fail "scripts/run from another folder: status $status: $(tail -c 600 "$work/run.err")"
for made in home/Library end.png middle.png; do
  [ -e "$caller/$made" ] || fail "scripts/run from another folder: no $made in that folder ($(ls "$caller" | tr '\n' ' '))"
done
[ "$before" = "$(find "$checkout" "$root" -maxdepth 1 | sort)" ] || fail "scripts/run made something in the checkout"

# A port another stand-in holds.
"$build/tests/servers/pelmaro-standin" --port 0 --catalogue "$root/tests/fixtures/standin" >"$work/held.log" 2>&1 &
held=$!
base=$(standin_address "$work/held.log" "$held") || { echo "FAIL: the holding stand-in did not start: $(cat "$work/held.log")"; exit 1; }
port=${base##*:}
(cd "$caller" && PELMARO_STANDIN_PORT=$port timeout 120 "$checkout/scripts/run" --home home2 --screenshot held.png) \
  >"$work/held-run.out" 2>"$work/held-run.err"
status=$?
[ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "scripts/run on a held port: status $status"
grep -q -x "pelmaro-standin: cannot listen on 127.0.0.1:$port: the port is held by another listener" "$work/held-run.err" ||
  fail "scripts/run on a held port said: $(head -c 600 "$work/held-run.err")"
[ ! -e "$caller/home2" ] && [ ! -e "$caller/held.png" ] || fail "scripts/run on a held port ran the program"

finish

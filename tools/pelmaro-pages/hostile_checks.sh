#!/bin/bash
# Checks of pelmaro-pages with unfriendly input and interruptions:
#   hostile_checks.sh PELMARO_PAGES BOOK.txt
# - a pipe named like a book is refused at once (never opened, so never waited on);
# - the tool's own failure messages reach standard error;
# - Ctrl-C or a termination while it works leaves no scratch data folder behind.
set -u
pages=$1
book=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/pelmaro-pages-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkfifo "$work/pipe.txt"
timeout 20 "$pages" "$work/pipe.txt" --contents 2>"$work/err"
status=$?
[ $status -eq 124 ] && fail "the tool waited on a pipe"
[ $status -eq 1 ] || fail "a pipe gave status $status"
grep -q "not a regular file" "$work/err" || fail "no message for a pipe: $(cat "$work/err")"

"$pages" "$book" --page 100000 --quiet >/dev/null 2>"$work/err" && fail "a page past the end succeeded"
grep -q "the book has [0-9]* pages" "$work/err" || fail "its own message was hidden: $(cat "$work/err")"

# A book long enough (100 MB) to open and page for a few seconds.
yes "$(cat "$book")" | head -c 100000000 >"$work/long.txt"
for signal in INT TERM; do
  mkdir -p "$work/tmp-$signal"
  TMPDIR="$work/tmp-$signal" "$pages" "$work/long.txt" --all --quiet >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 600); do  # up to 30 s on a busy machine
    [ -n "$(ls -A "$work/tmp-$signal")" ] && break
    sleep 0.05
  done
  [ -n "$(ls -A "$work/tmp-$signal")" ] || fail "no scratch folder appeared"
  # The shell's word on how a job ended comes whenever it notices the end, before the wait as
  # well: the kill and the wait are one group whose errors go to /dev/null, or the output would
  # not be just "ok".
  {
    kill -s "$signal" "$pid" || fail "the tool ended before the $signal could be sent"
    wait "$pid"
  } 2>/dev/null
  [ -z "$(ls -A "$work/tmp-$signal")" ] || fail "SIG$signal left $(ls "$work/tmp-$signal")"
done
# A run killed outright (no handler runs) leaves its scratch folder; the next run removes it,
# and never the folder of a run still going.
mkdir -p "$work/tmp-kill"
TMPDIR="$work/tmp-kill" "$pages" "$work/long.txt" --all --quiet >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 600); do  # up to 30 s on a busy machine
  [ -n "$(ls -A "$work/tmp-kill")" ] && break
  sleep 0.05
done
{
  kill -s KILL "$pid" || fail "the tool ended before the SIGKILL could be sent"
  wait "$pid"
} 2>/dev/null
[ -n "$(ls -A "$work/tmp-kill")" ] || fail "no scratch folder appeared before the SIGKILL"
mkdir "$work/tmp-kill/pelmaro-pages.scratch-$$-live"
TMPDIR="$work/tmp-kill" "$pages" "$book" --contents >/dev/null 2>&1 || fail "the run after the kill failed"
for left in "$work/tmp-kill"/*; do
  [ "$(basename "$left")" = "pelmaro-pages.scratch-$$-live" ] || fail "left after a kill: $(ls "$work/tmp-kill")"
done
[ -d "$work/tmp-kill/pelmaro-pages.scratch-$$-live" ] || fail "the folder of a live run was removed"
echo "ok"

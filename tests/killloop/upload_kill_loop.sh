#!/usr/bin/env bash
# The upload kill loop: the transfer server, with two uploaders in odd rounds and three in even
# ones sending the same book names at once and two deleters deleting books, is killed with
# SIGKILL at a random moment once the first upload was answered. First one run is killed in the
# middle of a deletion, after the book's file went and before the library was saved. Every start
# after a kill (the next round's, and a last one) must find no answered deletion in the stored
# library and, once started, each local book entry of the library with its file; a book left
# without its file by a kill is uploaded again under its name.
#
#   upload_kill_loop.sh WRITER [ROUNDS]      (ROUNDS kills, 40 by default)
set -euo pipefail
source "$(dirname "$0")/kill_support.sh"
writer="$1"
rounds="${2:-40}"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/pelmaro-upload-kills-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
home="$scratch/home"
mkdir -p "$home"

fail() {
  echo "upload kill loop: $*" >&2
  exit 1
}

# A deletion cut short between the file and the library's save: the next start drops the entry
# and the name can be uploaded again.
status=0
{ "$writer" cut-delete "$home" >/dev/null 2>&1; } 2>/dev/null || status=$?  # the shell's "Killed" too
[ $status = 137 ] || fail "the run killed in the middle of a deletion ended with status $status"

books=0
for ((round = 1; round <= rounds; round++)); do
  # A random moment within the next uploads (0 to 300 ms).
  kill_at_random 300 "$writer" loop "$home" "$round" $((2 + (round + 1) % 2))
  [ $ready = 1 ] || fail "round $round: the start found (or the server stopped): ${before:0:600}"
  if [ $round = 1 ] && [[ $before != *"uploaded again: 删到一半.txt"* ]]; then
    fail "the book whose deletion was cut short was not uploaded again after the start: ${before:0:600}"
  fi
  books="${before##*books: }"
  books="${books%%$'\n'*}"
done
after=$("$writer" check "$home") || fail "the start after the last kill found: ${after:0:600}"
echo "$rounds kills with two or three uploaders and two deleters; $books books before the last, ${after##*books: } after it"
echo "ok"

#!/usr/bin/env bash
# The upload kill loop: the transfer server, with two uploaders in odd rounds and three in even
# ones sending the same book names at once, is killed with SIGKILL at a random moment once the
# first upload was answered. Every start after a kill (the next round's, and a last one) must
# find each local book entry of the library with its file.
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

books=0
for ((round = 1; round <= rounds; round++)); do
  # A random moment within the next uploads (0 to 300 ms).
  kill_at_random 300 "$writer" loop "$home" "$round" $((2 + (round + 1) % 2))
  [ $ready = 1 ] || fail "round $round: the start found (or the server stopped): ${before:0:600}"
  books="${before#books: }"
done
after=$("$writer" check "$home") || fail "the start after the last kill found: ${after:0:600}"
echo "$rounds kills with two or three uploaders; $books books before the last, ${after#books: } after it"
echo "ok"

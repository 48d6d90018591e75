#!/usr/bin/env bash
# Kill loops: for every kind of record, a writer that rewrites it without end (two variants in
# turn) is killed with SIGKILL at random moments; after each kill every JSON file of its home
# must parse and the record, read back by a fresh process, must be one of the two variants, file
# by file: never torn, never a mix within a file, never gone. (Each writer first reads back what
# the kill before it left, so one process a round does both.)
#
#   kill_loops.sh WRITER [ROUNDS]      (ROUNDS kills a kind, 30 by default)
set -euo pipefail
source "$(dirname "$0")/kill_support.sh"
writer="$1"
rounds="${2:-30}"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/pelmaro-kill-loops-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "kill loops: $*" >&2
  exit 1
}

# Compares what was read back (lines of $1) with the two variants, part by part.
check() {
  local what="$1" label="$2" i
  mapfile -t now_lines <<<"$what"
  [ ${#now_lines[@]} -eq ${#first_lines[@]} ] || fail "$label: read back ${#now_lines[@]} parts: ${what:0:200}"
  for i in "${!now_lines[@]}"; do
    if [ "${now_lines[$i]}" = "${first_lines[$i]}" ]; then
      seen0=$((seen0 + 1))
    elif [ "${now_lines[$i]}" = "${second_lines[$i]}" ]; then
      seen1=$((seen1 + 1))
    else
      fail "$label, part $((i + 1)) is neither variant: ${now_lines[$i]:0:200}"
    fi
  done
}

run_kind() {
  local kind="$1" home="$scratch/$1" first second round now
  mkdir -p "$home"
  "$writer" write "$kind" "$home" 0
  first=$("$writer" state "$kind" "$home") || fail "$kind: variant 0 does not read back"
  "$writer" write "$kind" "$home" 1
  second=$("$writer" state "$kind" "$home") || fail "$kind: variant 1 does not read back"
  [ "$first" != "$second" ] || fail "$kind: the two variants read back alike"
  mapfile -t first_lines <<<"$first"
  mapfile -t second_lines <<<"$second"
  seen0=0
  seen1=0
  for ((round = 1; round <= rounds; round++)); do
    # A random moment within the next writes (0 to 40 ms).
    kill_at_random 40 "$writer" loop "$kind" "$home"
    [ $ready = 1 ] || fail "$kind: round $round: the writer stopped before its first write: ${before:0:300}"
    # What the kill of the round before left (the first round reads variant 1).
    check "$before" "$kind: before round $round"
  done
  now=$("$writer" state "$kind" "$home") || fail "$kind: the last kill left a file that does not parse"
  check "$now" "$kind: after the last round"
  echo "$kind: $rounds kills; read back the first variant $seen0 times, the second $seen1 times"
}

# The kinds run side by side, each in a process of its own.
pids=()
kinds=()
for kind in $("$writer" --kinds); do
  run_kind "$kind" >"$scratch/$kind.log" 2>&1 &
  pids+=($!)
  kinds+=("$kind")
done
failed=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed=1
  cat "$scratch/${kinds[$i]}.log"
done
[ $failed = 0 ] || fail "a kind failed"
echo "ok"

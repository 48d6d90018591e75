# What the kill loops share (sourced).
#
# kill_at_random MAX_MS COMMAND...: starts COMMAND, gathers the lines it writes before "ready"
# into $before, then kills it with SIGKILL at a random moment 0 to MAX_MS milliseconds later and
# waits for it. $ready is 1 when it said "ready" (else it stopped first, or said nothing for 60 s,
# and is killed at once).
kill_at_random() {
  local max_ms="$1" pid line
  shift
  coproc WRITER { exec "$@" 2>/dev/null; }
  pid=$WRITER_PID
  before=""
  ready=0
  while IFS= read -r -t 60 line <&"${WRITER[0]}"; do
    if [ "$line" = ready ]; then
      ready=1
      break
    fi
    before+="${before:+$'\n'}$line"
  done
  [ $ready = 0 ] || sleep "$(printf '0.%03d' $((RANDOM % (max_ms + 1))))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

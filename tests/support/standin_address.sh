# Sourced by the test scripts that start a stand-in of their own (pelmaro-standin --port 0 with
# its output in a log).
#
# standin_address LOG PID: prints the stand-in's base address ("http://127.0.0.1:PORT") once its
# "listening on" line is in LOG. Fails (status 1, nothing printed) when the stand-in ended first,
# or after 60 s: a process starting on a busy machine can take many seconds.
standin_address() {
  local log=$1 pid=$2 base="" _
  for _ in $(seq 1200); do
    base=$(sed -n 's/^listening on \(http:[^ ]*\).*/\1/p' "$log" 2>/dev/null)
    [ -n "$base" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  # The line may have come just before the end was noticed.
  [ -n "$base" ] || base=$(sed -n 's/^listening on \(http:[^ ]*\).*/\1/p' "$log" 2>/dev/null)
  [ -n "$base" ] || return 1
  printf '%s\n' "$base"
}

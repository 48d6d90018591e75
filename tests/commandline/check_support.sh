# Sourced by the command-line checks: every failure is said on a line of its own and the check
# goes on; `finish` ends the script, with status 1 after a failure, else with "ok".
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo "ok"
  exit 0
}

# What a home holds: each entry with its kind, size and mode, and each file's digest; with a
# second argument, all but the lock file (a run writes its id there).
state() {
  (cd "$1" && find . -printf '%p %y %s %m\n' | sort && find . -type f -exec sha256sum {} + | sort -k2) |
    if [ $# -gt 1 ]; then grep -v -E '^\./pelmaro\.lock |  \./pelmaro\.lock$'; else cat; fi
}

# The address a scene announces on a line "PREFIX: http..." of FILE: looked for every tenth of a
# second, at most TENTHS times, while the process PID runs; empty when it never came.
announced_address() {
  local prefix=$1 file=$2 pid=$3 tenths=$4 address="" i
  for i in $(seq "$tenths"); do
    address=$(sed -n "s/^$prefix: \\(http:.*\\)/\\1/p" "$file")
    [ -n "$address" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "$address"
}

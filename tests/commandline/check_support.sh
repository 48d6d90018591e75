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

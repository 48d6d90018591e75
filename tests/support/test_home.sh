#!/usr/bin/env bash
# The tests' home (cmake/Pelmaro.cmake): HOME (TEST_HOME/home) and XDG_RUNTIME_DIR
# (TEST_HOME/runtime) of every test.
#   test_home.sh empty TEST_HOME   makes both anew, empty and closed to others: the first test of a run
#   test_home.sh check TEST_HOME   the last: "FAIL: ..." for what a test left in them (what it would
#                                  have left in the home of whoever runs the suite), else "ok"
set -u
unset CDPATH
[ $# -eq 2 ] || { echo "usage: test_home.sh empty|check TEST_HOME" >&2; exit 2; }
top=$2
case $1 in
  empty)
    rm -rf -- "$top/home" "$top/runtime" && mkdir -p -- "$top" && mkdir -m 700 -- "$top/home" "$top/runtime" || exit 1
    ;;
  check)
    failures=0
    for folder in home runtime; do
      [ -d "$top/$folder" ] || { echo "FAIL: $top/$folder is gone"; failures=1; }
    done
    left=$(cd -- "$top" && find home runtime -mindepth 1 2>/dev/null | LC_ALL=C sort)
    if [ -n "$left" ]; then
      echo "FAIL: a test left these in the tests' home (HOME or XDG_RUNTIME_DIR), which in a run outside ctest is the user's own:"
      head -n 60 <<<"$left" | sed "s|^|  $top/|"
      failures=1
    fi
    [ "$failures" -eq 0 ] || exit 1
    ;;
  *) echo "test_home.sh: $1: not empty or check" >&2; exit 2 ;;
esac
echo ok

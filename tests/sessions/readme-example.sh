#!/usr/bin/env bash
# Plays the README's example of a scripted session, taken from README.md itself, so that the
# example and what the program does cannot drift apart:
#
#   readme-example.sh BUILD_DIR WORK_DIR [LINE...]
#
# The example is the `printf '...' > FILE` line of README.md followed by a line that runs
# `scripts/run --home DIR --input FILE`; the printf line runs as written in WORK_DIR, and the
# script it writes plays through run-session.sh as a session of `pelmaro` on a home past its
# first launch (the README's headless example before it). Each LINE is appended to the script
# (`expect` lines: what the example says it shows), and the `shot` of the example must be written.
# WORK_DIR is new, empty or its own from an earlier run (marked by its file .readme-example), and
# is emptied first; a folder holding anything else is refused and left as it is.
set -euo pipefail
# Folders are taken as named, relative to the folder it is started in, never found in CDPATH.
unset CDPATH
usage_line="usage: tests/sessions/readme-example.sh BUILD_DIR WORK_DIR [LINE...]"
for arg in "${@:1:2}"; do
  case "$arg" in
    -h|--help)
      cat <<USAGE
$usage_line

Plays the example of a scripted session that README.md gives (its printf line and the line that
runs it) through run-session.sh, the LINEs added to its script, and fails when the session fails
or the example's shot writes no picture.

  BUILD_DIR     the build folder (build): its pelmaro and pelmaro-standin
  WORK_DIR      a folder it works in: the example's script and the session's run; a new or empty
                folder, or one an earlier run made (marked by its file .readme-example), which
                it empties first; a folder holding anything else is refused and left as it is
  LINE          a line added to the example's script (an expect line: what the example shows)
  -h, --help    this help
USAGE
      exit 0
      ;;
  esac
done
# A fault of the command line: one line saying what is wrong; status 2.
usage() {
  echo "readme-example: $1" >&2
  exit 2
}
[ $# -ge 2 ] || usage "at least two arguments, not $# (--help explains them)"
[ -d "$1" ] || usage "$1: no such folder (BUILD_DIR, the build folder)"
[ -n "$2" ] || usage "WORK_DIR is empty"
root="$(cd "$(dirname -- "$0")/../.." && pwd)"
# shellcheck source=../support/work_folder.sh
source "$root/tests/support/work_folder.sh"
# The build folder is taken as named: "-" and "--" are folders too.
as_named build "$1"
build="$(cd "$build" && pwd)"
work="$2"
shift 2

readme="$root/README.md"
line_no="$(grep -n "^ *printf '.*' > [^ ]*" "$readme" | head -n1 | cut -d: -f1)"
if [ -z "$line_no" ]; then
  echo "readme-example: README.md has no \"printf '...' > FILE\" line" >&2
  exit 1
fi
printf_line="$(sed -n "${line_no}p" "$readme" | sed 's/^ *//')"
run_line="$(sed -n "$((line_no + 1))p" "$readme" | sed 's/^ *//')"
script_file="$(printf '%s\n' "$printf_line" | sed -n "s/^printf '.*' > \([^ ]*\).*/\1/p")"
case "$run_line" in
  "scripts/run --home "*" --input $script_file"*) ;;
  *)
    echo "readme-example: the line after the printf line does not play $script_file: $run_line" >&2
    exit 1
    ;;
esac
echo "README.md:$line_no: $printf_line"
echo "README.md:$((line_no + 1)): $run_line"

take_work_folder "$work" readme-example || exit 2
work=$work_folder
mkdir -p "$work/example"
(cd "$work/example" && bash -c "$printf_line")
session="$work/readme-example.txt"
{
  echo "#@ program pelmaro"
  cat "$work/example/$script_file"
  for line in "$@"; do echo "$line"; done
} >"$session"
shots="$(sed -n 's/^shot \([^ ]*\)$/\1/p' "$work/example/$script_file")"
"$root/tests/sessions/run-session.sh" "$build" "$session" "$work/run"
for shot in $shots; do
  [ -s "$work/run/$shot" ] || { echo "readme-example: the example wrote no $shot" >&2; exit 1; }
  echo "readme-example: $work/run/$shot"
done

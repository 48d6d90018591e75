#!/usr/bin/env bash
# Page drags in slide mode (the default) that the window's going to the background cuts: a table
# of rows, each a session written here and played through run-session.sh, in both editions (the
# tab edition's starter book through its source picker; the drawer edition's TXT book from its
# tile, the fourth of the grid). A next-page drag held while the window goes to the background,
# its finger lifted before or after the window comes back: the page before the drag stays, and
# the first next-page tap after it turns (the footer's percent moves on). A back drag on the
# book's first page is refused with its toast, again at each further move of the same finger (the
# screen's own cancel of it leaves the drag as it is), and the next forward tap turns.
#
#   cut-drags.sh BUILD_DIR WORK_DIR
#
# WORK_DIR is new, empty or its own from an earlier run (marked by its file .cut-drags), and is
# emptied first; each row's session and its run (home, pictures) land there under the row's name.
set -euo pipefail
# Folders are taken as named, relative to the folder it is started in, never found in CDPATH.
unset CDPATH
usage_line="usage: tests/sessions/cut-drags.sh BUILD_DIR WORK_DIR"
for arg in "$@"; do
  case "$arg" in
    -h|--help)
      cat <<USAGE
$usage_line

Plays a table of sessions whose page drag the window's going to the background cuts, in both
editions, through run-session.sh, and fails when one of them fails.

  BUILD_DIR     the build folder (build): its pelmaro, pelmaro-uidemo and pelmaro-standin
  WORK_DIR      a folder it works in: each row's session and run; a new or empty folder, or one
                an earlier run made (marked by its file .cut-drags), which it empties first; a
                folder holding anything else is refused and left as it is
  -h, --help    this help
USAGE
      exit 0
      ;;
  esac
done
# A fault of the command line: one line saying what is wrong; status 2.
usage() {
  echo "cut-drags: $1" >&2
  exit 2
}
[ $# -eq 2 ] || usage "two arguments, not $# (--help explains them)"
[ -d "$1" ] || usage "$1: no such folder (BUILD_DIR, the build folder)"
[ -n "$2" ] || usage "WORK_DIR is empty"
root="$(cd "$(dirname -- "$0")/../.." && pwd)"
# shellcheck source=../support/work_folder.sh
source "$root/tests/support/work_folder.sh"
# The build folder is taken as named: "-" and "--" are folders too.
as_named build "$1"
build="$(cd "$build" && pwd)"
take_work_folder "$2" cut-drags || exit 2
work=$work_folder

# How each edition opens its book on its first page (the footer then says "0.00 %").
tab_opening='#@ program pelmaro
#@ launches-before 2
wait 2
tap 296 153
wait 1
tap 65 290
wait 3
tap 187 95
wait 4
tap 347 28
wait 1'
drawer_opening='#@ program pelmaro-uidemo --scene drawer
#@ document 孙子兵法.txt text/sunzi-bingfa-simplified-utf-8.txt
wait 1.5
tap 72 315
wait 3
tap 347 28
wait 1'
# A next-page drag, held as the window goes to the background.
cut_drag='down 350 400
move 300 420 0.1
move 200 430 0.2
background
wait 2'
# The page before the drag, then the first next-page tap turns.
turns='wait 1
expect 0.00 %
tap 330 400
wait 1
expect-not 0.00 %'

# Each row: its name, its edition's opening, then what it plays after it.
rows=(
  "tab-up-in-background" "$tab_opening" "$cut_drag
up
foreground
$turns"
  "tab-up-after-coming-back" "$tab_opening" "$cut_drag
foreground
up
$turns"
  "drawer-up-in-background" "$drawer_opening" "$cut_drag
up
foreground
$turns"
  "drawer-up-after-coming-back" "$drawer_opening" "$cut_drag
foreground
up
$turns"
  "drawer-back-drag-on-the-first-page" "$drawer_opening" "down 100 400
move 150 410 0.1
move 250 420 0.2
expect 已经是第一页了
wait 1.5
expect-not 已经是第一页了
move 280 425 0.1
expect 已经是第一页了
up
wait 1.5
$turns"
)

failed=()
for ((i = 0; i < ${#rows[@]}; i += 3)); do
  name=${rows[i]}
  printf '%s\n%s\n%s\n' "${rows[i + 1]}" "# $name" "${rows[i + 2]}" >"$work/$name.txt"
  echo "cut-drags: $name"
  if ! "$root/tests/sessions/run-session.sh" "$build" "$work/$name.txt" "$work/$name"; then
    echo "cut-drags: FAILED $name" >&2
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "cut-drags: ${#failed[@]} rows failed: ${failed[*]}" >&2
  exit 1
fi
echo "cut-drags: every row passed"

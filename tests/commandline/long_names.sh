#!/usr/bin/env bash
# A book of any legal name keeps its place: a table of names near the limit of 255 bytes, one where
# the temporary of a write passes the limit alone (78 characters of three bytes and ".txt", 238
# bytes) and one where the record's own name does too (83 and ".txt", 253 bytes). Each is added
# with pelmaro-library --add, read a few pages in the drawer edition (handed over) until the run
# ends, and handed over again: the run that reads writes its place (status 0, nothing said unsaved)
# and the book reopens on that page (its next end writes the same page down).
#
#   long_names.sh PELMARO PELMARO_LIBRARY PELMARO_UIDEMO TXT
set -u
pelmaro=$1
library=$2
uidemo=$3
book=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=check_support.sh
source "$here/check_support.sh"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export PELMARO_HEADLESS_PACED=0

work=$(mktemp -d "${TMPDIR:-/tmp}/pelmaro-long-names.XXXXXX")
trap 'rm -rf "$work"' EXIT

{
  printf 'wait 2\n'
  for _ in $(seq 6); do printf 'tap 340 400\nwait 0.5\n'; done
} >"$work/read.txt"
printf 'wait 2\nbackground\n' >"$work/reopen.txt"

# The position record of HOME: the inode of its file (a record written anew has another), its
# percent and the page it names (its first words, offset and position), or "none" when there is
# not exactly one. (Reopened, a text book works its percent out anew from the part of the book read
# in, which may differ a little from the one the page was turned to: the page tells the place.)
place_of() {
  python3 - "$1/Library/Application Support/ReadCore" <<'PY'
import glob, json, os, sys
files = glob.glob(glob.escape(sys.argv[1]) + "/*_readenv.json")
if len(files) != 1:
    print("none")
else:
    with open(files[0], encoding="utf-8") as f:
        r = json.load(f)
    print(os.stat(files[0]).st_ino, "%.2f" % r.get("percent", 0), r.get("name"), r.get("offset"), r.get("pos"))
PY
}

for characters in 78 83; do
  name="$(printf '长%.0s' $(seq "$characters")).txt"
  row="a name of $(printf %s "$name" | wc -c) bytes"
  dir="$work/$characters"
  home="$dir/home"
  mkdir -p "$dir/from"
  cp "$book" "$dir/from/$name"
  "$pelmaro" --home "$home" --screenshot "$dir/launch.png" >/dev/null 2>&1 || fail "$row: the first start failed"
  if ! "$library" --home "$home" --add "$dir/from/$name" >"$dir/add.out" 2>"$dir/add.err"; then
    fail "$row: pelmaro-library --add: $(cat "$dir/add.err")"
    continue
  fi
  for run in read reopen; do
    PELMARO_DRAWER_HANDOVER="$home/Documents/$name" timeout 120 "$uidemo" --scene drawer --home "$home" \
      --input "$work/$run.txt" >"$dir/$run.out" 2>"$dir/$run.err"
    s=$?
    [ "$s" -eq 0 ] || fail "$row, the run that ${run}s: status $s: $(tail -c 300 "$dir/$run.err")"
    grep -q '^handed-over-book: open at [0-9.]* %$' "$dir/$run.out" || fail "$row: the book never opened to $run"
    place=$(place_of "$home")
    if [ "$run" = read ]; then
      read_place=$place
      case "$place" in
        none | *" 0.00 "*) fail "$row: the run that read wrote no place: $place" ;;
      esac
    else
      [ "${place#* * }" = "${read_place#* * }" ] || fail "$row: reopened at another place: $place, not $read_place"
      [ "${place%% *}" != "${read_place%% *}" ] || fail "$row: the reopened book's end wrote no place"
    fi
  done
done
finish

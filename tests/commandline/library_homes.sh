#!/usr/bin/env bash
# The books a data folder holds in its Documents join its library once, named by their files,
# wherever the folder lies: under a folder named "Documents" or "MyDocuments", under "Library/
# Application Support", reached through a symbolic link, or plain. Each home starts three times
# with two books there (the first time on a fresh home, which also gets the starter library);
# after each start the library file lists each book once, with its own name and path.
#   library_homes.sh PELMARO TXT EPUB
set -u
# Folders are taken as named, relative to the folder it is started in, never found in CDPATH.
unset CDPATH
pelmaro=$1
txt=$2
epub=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=check_support.sh
source "$here/check_support.sh"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The local books of the library file of the home $1 as the run left it: "name path", one a
# line, sorted (read from the file: a start of pelmaro-library would rescan the folder itself).
local_books() {
  python3 - "$1/Library/Application Support/ReadCore/bookrecord.json" <<'PY'
import json, sys
with open(sys.argv[1], encoding="utf-8") as f:
    books = json.load(f)
print("\n".join(sorted(b["bookName"] + " " + b["bookPath"] for b in books
                        if not b.get("onlineBook") and b.get("extType") != 0)))
PY
}

want=$'alpha Documents/alpha.txt\nbeta Documents/beta.epub'
mkdir -p "$work/linked"
ln -s "$work/linked" "$work/link"
for where in plain "u/Documents/novels" "u/MyDocuments/x" "u/Library/Application Support/p" link; do
  home="$work/$where"
  mkdir -p "$home/Documents"
  cp "$txt" "$home/Documents/alpha.txt"
  cp "$epub" "$home/Documents/beta.epub"
  for start in 1 2 3; do
    if ! "$pelmaro" --home "$home" --run-seconds 0 --screenshot "$work/shot.png" >"$work/out" 2>"$work/err"; then
      fail "$where, start $start: pelmaro failed: $(head -c 300 "$work/err")"
      continue
    fi
    got=$(local_books "$home")
    [ "$got" = "$want" ] || fail "$where, start $start: the library's books are \"$got\", not \"$want\""
  done
done
finish

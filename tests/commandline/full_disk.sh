#!/usr/bin/env bash
# A disk too full for the data folder, and records a run could not save, on small tmpfs disks in a
# user namespace (skipped, saying why, where none can be made):
# - a disk with less room than a start needs (a few pages or a few files left) refuses a fresh home
#   and one that holds records in one line, status 2: nothing is made, nothing changed;
# - a run whose library record is larger than the room left past that check ends with status 1,
#   its last line naming the record and why, and the record's file stays as it was, whole; the
#   same for pelmaro-uidemo, which runs the same start;
# - a font upload with room for the font's file but not for the fonts' register is refused (409)
#   and leaves neither the file nor the font; with room again the same upload is taken, and the
#   run ends with status 0, the font in the stored register;
# - a picture past the file-size limit (ulimit -f) ends the run with status 1, its last line
#   naming the picture: an older picture at its name stays as it was, a new name is not made, and
#   nothing is left beside them (this one needs no namespace).
#   full_disk.sh PELMARO PELMARO_UIDEMO FONT      (FONT: a TrueType file of about 343 KB)
set -u
# Folders are taken as named, relative to the folder it is started in, never found in CDPATH.
unset CDPATH
pelmaro=$1
uidemo=$2
font=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=check_support.sh
source "$here/check_support.sh"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

# A short headless run of PROGRAM on the home $2 (more arguments follow it); its picture goes
# beside the disks, never on them.
start() {
  local program=$1 home=$2
  shift 2
  "$program" --home "$home" --run-seconds 0 --screenshot "$work/shot.png" "$@" >"$work/out" 2>"$work/err"
}

# Fills the disk $1 with its file "filler" until $2 blocks are left free.
leave_free() {
  local disk=$1 blocks=$2 free size
  rm -f "$disk/filler"
  read -r free size < <(stat -f -c '%a %S' "$disk")
  head -c $(((free - blocks) * size)) /dev/zero >"$disk/filler"
  [ "$(stat -f -c %a "$disk")" -eq "$blocks" ] || fail "$disk: $(stat -f -c %a "$disk") blocks free, not $blocks"
}

# Uploads FONT to the font upload page at $1 ("http://ADDR:PORT/?k=CODE"): the answer's status in
# $answer_status, its body in $answer_body.
upload_font() {
  local code=${1##*k=}
  answer_status=$(curl -s -o "$work/answer" -w '%{http_code}' -H 'Expect:' -F "file=@$font" \
    "${1%%/\?k=*}/files?k=$code")
  answer_body=$(head -c 300 "$work/answer")
}

too_little='too little room on its disk \([0-9]+ KiB and [0-9]+ files free; a start needs [0-9]+ KiB and [0-9]+ files\)'

# refused STATUS WHAT: the last run was refused: status 2, one line on stderr matching
# "PROGRAM: --home HOME: too little room ...", nothing on stdout.
refused() {
  local got=$1 what=$2 line
  line=$(head -c 300 "$work/err")
  [ "$got" -eq 2 ] || fail "$what: status $got, not 2 ($line)"
  [ ! -s "$work/out" ] || fail "$what: wrote to stdout: $(head -c 300 "$work/out")"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: not one line on stderr: $(head -c 600 "$work/err")"
  grep -q -E -- "^[a-z-]+: --home [^ ]+: $too_little\$" "$work/err" || fail "$what: said \"$line\""
}

inside_namespace() {
  work=$1
  local disk="$work/disk" before blocks
  mkdir "$disk"

  # A fresh home, and one made before the disk filled, with a few blocks left, or none.
  mount -t tmpfs -o size=2M tmpfs "$disk" || fail "cannot mount a tmpfs in the namespace"
  start "$pelmaro" "$disk/old" || fail "a home on the small disk: $(head -c 300 "$work/err")"
  before=$(state "$disk/old" without-lock)
  for blocks in 12 3 0; do
    leave_free "$disk" "$blocks"
    start "$pelmaro" "$disk/new"
    refused $? "a fresh home with $blocks blocks free"
    [ ! -e "$disk/new" ] || fail "a fresh home with $blocks blocks free was left: $(find "$disk/new" | head)"
    start "$pelmaro" "$disk/old"
    refused $? "a home with records and $blocks blocks free"
    [ "$(state "$disk/old" without-lock)" = "$before" ] ||
      fail "a home with $blocks blocks free changed: $(diff <(echo "$before") <(state "$disk/old" without-lock) | head -20)"
  done
  start "$uidemo" "$disk/new" --scene points
  refused $? "pelmaro-uidemo on a fresh home with no block free"
  [ ! -e "$disk/new" ] || fail "pelmaro-uidemo on a full disk left a fresh home"
  # The room a start needs, as the refusal says it, in blocks of this disk.
  local needs
  needs=$(sed -n 's/.*a start needs \([0-9]*\) KiB.*/\1/p' "$work/err")
  [ -n "$needs" ] || fail "the refusal did not say the room a start needs: $(cat "$work/err")"
  needs=$((needs * 1024 / $(stat -f -c %S "$disk")))
  umount "$disk"

  # Room for all but a few files.
  mount -t tmpfs -o size=2M,nr_inodes=17 tmpfs "$disk" || fail "cannot mount a tmpfs of 17 files"
  start "$pelmaro" "$disk/new"
  refused $? "a fresh home with 16 files free"
  [ ! -e "$disk/new" ] || fail "a fresh home with 16 files free was left: $(find "$disk/new" | head)"
  umount "$disk"

  # Room for a start, but not for the library this home holds: its writes fail, the run says so
  # last and ends with status 1, and the library's file is left as it was.
  mount -t tmpfs -o size=4M tmpfs "$disk" || fail "cannot mount a tmpfs in the namespace"
  start "$pelmaro" "$disk/home" || fail "a home on the disk: $(head -c 300 "$work/err")"
  local library="$disk/home/Library/Application Support/ReadCore/bookrecord.json"
  awk 'BEGIN {
    text = sprintf("%4000s", ""); gsub(/ /, "x", text); printf "["
    for (i = 0; i < 320; i++)
      printf "%s{\"bookName\": \"book %d\", \"bookPath\": \"Library/Application Support/ZSOnlineReadData/%024d\", \"onlineBook\": true, \"bookId\": \"%024d\", \"extType\": 2, \"latestChapter\": \"%s\"}", (i ? ", " : ""), i, i, i, text
    print "]"
  }' >"$library"
  local written
  written=$(sha256sum <"$library")
  [ "$(stat -c %s "$library")" -gt $((needs * $(stat -f -c %S "$disk") + 65536)) ] ||
    fail "the library ($(stat -c %s "$library") bytes) is not larger than the room a start needs"
  local program name unsaved='not saved: Library/Application Support/ReadCore/bookrecord.json \(No space left on device\)'
  for program in "$pelmaro" "$uidemo"; do
    name=$(basename "$program")
    leave_free "$disk" $((needs + 16))
    if [ "$name" = pelmaro ]; then start "$program" "$disk/home"; else start "$program" "$disk/home" --scene points; fi
    local got=$?
    [ "$got" -eq 1 ] || fail "$name, the library not saved: status $got, not 1 ($(tail -c 300 "$work/err"))"
    tail -n 1 "$work/err" | grep -q -E "^$name: $unsaved( and [0-9]+ more records?)?\$" ||
      fail "$name, the library not saved: the last line is \"$(tail -n 1 "$work/err")\""
    [ "$(sha256sum <"$library")" = "$written" ] || fail "$name: the library's file changed"
    [ -z "$(find "$disk/home" -name '*.tmp-*')" ] || fail "$name left temporaries: $(find "$disk/home" -name '*.tmp-*')"
  done
  umount "$disk"

  # Room for a font's file but not for the fonts' register: the register is not written, so the
  # font is neither recorded nor kept, and the answer says so. The system's fonts are the system
  # font's alone (fontconfig's configuration in FONTCONFIG_FILE), so that the uploaded family is
  # new wherever the test runs.
  mount -t tmpfs -o size=4M tmpfs "$disk" || fail "cannot mount a tmpfs in the namespace"
  printf '<?xml version="1.0"?>\n<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n' \
    /usr/share/fonts/truetype/wqy "$work/font-cache" >"$work/fonts.conf"
  FONTCONFIG_FILE="$work/fonts.conf" SDL_VIDEODRIVER=dummy PELMARO_WIFI_TRANSFER_PORT=0 PELMARO_WIFI_INTERFACE=lo \
    "$uidemo" --scene font-upload --home "$disk/fonts" >"$work/out" 2>"$work/err" &
  local run=$! address i
  address=$(announced_address font-upload-address "$work/out" "$run" 600)
  local fonts="$disk/fonts/Library/Application Support/ReadCore/TTFFont" blocks
  if [ -z "$address" ]; then
    fail "the font upload page showed no address: $(tail -c 300 "$work/err")"
  else
    blocks=$((($(stat -c %s "$font") + $(stat -f -c %S "$disk") - 1) / $(stat -f -c %S "$disk")))
    leave_free "$disk" "$blocks"
    upload_font "$address"
    [ "$answer_status" = 409 ] ||
      fail "a font with room for its file ($blocks blocks) but not its record: $answer_status ($answer_body), not 409"
    [ -z "$(ls -A "$fonts/localFont")" ] || fail "the font not recorded left in its folder: $(ls -A "$fonts/localFont")"
    grep -q 'DejaVu Sans Mono' "$fonts/ttfFont.json" 2>/dev/null && fail "the font not answered is in the register"
    rm -f "$disk/filler"
    upload_font "$address"
    [ "$answer_status $answer_body" = "200 YES" ] ||
      fail "the same upload with room again: $answer_status ($answer_body), not 200 YES"
  fi
  # The end (SIGTERM, the window's close) takes a few seconds; a run still there after a minute is
  # killed and fails.
  kill -s TERM "$run" 2>/dev/null
  for i in $(seq 600); do
    kill -0 "$run" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$run" 2>/dev/null
  wait "$run"
  local got=$?
  [ "$got" -eq 0 ] || fail "the font upload run: status $got, not 0 ($(tail -c 300 "$work/err"))"
  grep -q '"DejaVu Sans Mono"' "$fonts/ttfFont.json" 2>/dev/null ||
    fail "the font answered YES is not in the stored register: $(head -c 300 "$fonts/ttfFont.json" 2>&1)"
  [ "$(ls -A "$fonts/localFont")" = "$(basename "$font")" ] ||
    fail "the font's folder holds \"$(ls -A "$fonts/localFont")\", not the font answered YES alone"
  umount "$disk"
  finish
}

if [ "${4:-}" = --inside-namespace ]; then
  inside_namespace "$5"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/pelmaro-full-disk.XXXXXX")
trap 'rm -rf "$work"' EXIT

# --- A picture past the file-size limit ---
home="$work/limit-home"
start "$pelmaro" "$home" || fail "a home for the file-size limit: $(head -c 300 "$work/err")"
mkdir "$work/pictures"
cp "$work/shot.png" "$work/pictures/old.png"
older=$(sha256sum <"$work/pictures/old.png")
[ "$(stat -c %s "$work/pictures/old.png")" -gt $((20 * 1024)) ] || fail "the picture is no larger than the limit"
for name in old.png new.png; do
  (ulimit -f 20 && exec "$pelmaro" --home "$home" --run-seconds 0 --screenshot "$work/pictures/$name" \
    >"$work/out" 2>"$work/err")
  got=$?
  [ "$got" -eq 1 ] || fail "a picture past the file-size limit ($name): status $got, not 1 ($(tail -c 300 "$work/err"))"
  [ "$(tail -n 1 "$work/err")" = "pelmaro: could not write the picture $work/pictures/$name: cannot write it (File too large)" ] ||
    fail "a picture past the file-size limit ($name): the last line is \"$(tail -n 1 "$work/err")\""
done
[ "$(sha256sum <"$work/pictures/old.png")" = "$older" ] || fail "past the file-size limit the older picture changed"
[ "$(ls -A "$work/pictures")" = old.png ] || fail "past the file-size limit: $(ls -A "$work/pictures" | tr '\n' ' ')"

if unshare -Urm true 2>/dev/null; then
  unshare -Urm "$0" "$pelmaro" "$uidemo" "$font" --inside-namespace "$work" || failures=$((failures + 1))
else
  echo "skipped: no small disk to fill (no user namespace here: unshare -Urm failed)"
fi
finish

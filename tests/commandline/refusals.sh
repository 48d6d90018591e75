#!/usr/bin/env bash
# Bad command lines of pelmaro and pelmaro-uidemo: each is refused with its status and one line on
# stderr that names the argument and what is wrong, before anything is made (no data folder, no
# picture, no folder for one), and without a display a window run is refused instead of running
# unseen. (tests/commandline/data_folder.sh refuses a held data folder, a full disk and pictures
# inside the data folder.)
#   refusals.sh PELMARO PELMARO_UIDEMO
set -u
pelmaro=$1
uidemo=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/pelmaro-refusals.XXXXXX")
logs=$(mktemp -d "${TMPDIR:-/tmp}/pelmaro-refusals-logs.XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work" "$logs"' EXIT
# shellcheck source=check_support.sh
source "$(dirname "$0")/check_support.sh"

f="$work/fixtures"
new="$work/new"  # nothing may appear here
mkdir -p "$f/folder"
: >"$f/file"
mkfifo "$f/fifo"
printf 'frobnicate 1\n' >"$f/bad-script.txt"
printf '[1, 2]\n' >"$f/list.json"
printf '{"aps": {"alert": "hi"}}\n' >"$f/push.json"
printf 'wait 1\n' >"$f/script.txt"
ln "$f/script.txt" "$f/script-link.txt"  # the same file under another name
head -c $((1024 * 1024 + 1)) /dev/zero | tr '\0' '#' >"$f/large.txt"  # one byte over the bound
printf 'wait 1\nshot %s\n' "$f/shot-itself.txt" >"$f/shot-itself.txt"
printf 'shot %s\n' "$f/push.json" >"$f/shot-push.txt"
printf 'shot %s\n' "$f/file" >"$f/shot-file.txt"

runner=()  # what runs the program (another user)
# check STATUS LINE-PATTERN PROGRAM ARGUMENT...: the run ends with STATUS, writes nothing on
# stdout and one line on stderr, "PROGRAM: " then a line matching LINE-PATTERN (an extended
# regular expression), and leaves the work folder as it was.
check() {
  local want=$1 pattern=$2 name=$3
  shift 3
  local program=$pelmaro
  [ "$name" = pelmaro-uidemo ] && program=$uidemo
  local before after status
  before=$(find "$work" | sort)
  # No display: a run that would open a window must refuse (timeout: one that runs unseen).
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER PELMARO_HOME="${default_home:-$new/default-home}" \
    timeout 60 "${runner[@]}" "$program" "$@" >"$logs/out" 2>"$logs/err" </dev/null
  status=$?
  after=$(find "$work" | sort)
  local what="$name $*"
  [ "$status" -eq "$want" ] || fail "$what: status $status, not $want ($(head -c 300 "$logs/err"))"
  [ ! -s "$logs/out" ] || fail "$what: wrote to stdout: $(head -c 300 "$logs/out")"
  [ "$(wc -l <"$logs/err")" -eq 1 ] || fail "$what: not one line on stderr: $(head -c 600 "$logs/err")"
  grep -q -E -- "^$name: $pattern\$" "$logs/err" || fail "$what: said \"$(head -c 300 "$logs/err")\", not /$pattern/"
  [ "$before" = "$after" ] || fail "$what: made $(diff <(echo "$before") <(echo "$after") | sed -n 's/^> //p' | tr '\n' ' ')"
}

h=(--home "$new/home")  # a data folder that must not be made
shot=(--screenshot "$new/shots/s.png")
# The data folder.
check 2 '--home "": the folder.s name is empty' pelmaro --home "" "${shot[@]}"
check 2 "--home $f/file: not a folder" pelmaro --home "$f/file" "${shot[@]}"
check 2 "--home $f/file/home: $f/file is not a folder" pelmaro --home "$f/file/home" "${shot[@]}"
default_home="$f/file" check 2 "the data folder $f/file: not a folder" pelmaro "${shot[@]}"
# A path too long for the records the program keeps in it: the trial write at the deepest of them.
long="$new/home"
while [ ${#long} -lt 4036 ]; do long="$long/$(printf '%0200d' 0 | tr 0 d)"; done
long=${long:0:4036}
check 2 "--home ${long%/}: cannot write in it \(File name too long\)" pelmaro --home "${long%/}" "${shot[@]}"
# The screen's size.
size_range='the width and height are 100 to 4000 points, the scale 1 to 4'
check 2 '--size nanxnan: not WxH or WxH@SCALE \(as 375x667@2\)' pelmaro "${h[@]}" --size nanxnan "${shot[@]}"
check 2 '--size 375x667@2junk: not WxH or WxH@SCALE \(as 375x667@2\)' pelmaro "${h[@]}" --size 375x667@2junk "${shot[@]}"
check 2 '--size 375: not WxH or WxH@SCALE \(as 375x667@2\)' pelmaro "${h[@]}" --size 375 "${shot[@]}"
check 2 '--size -375x667: not WxH or WxH@SCALE \(as 375x667@2\)' pelmaro "${h[@]}" --size -375x667 "${shot[@]}"
check 2 "--size 99999x99999: $size_range" pelmaro "${h[@]}" --size 99999x99999 "${shot[@]}"
check 2 "--size 375x667@9: $size_range" pelmaro "${h[@]}" --size 375x667@9 "${shot[@]}"
check 2 "--size 99x667: $size_range" pelmaro "${h[@]}" --size 99x667 "${shot[@]}"
check 2 '--size needs a value \(--help lists the options\)' pelmaro "${h[@]}" "${shot[@]}" --size
# Where the picture goes.
check 2 "--screenshot $f/folder: a folder, not a file" pelmaro "${h[@]}" --screenshot "$f/folder"
check 2 "--screenshot $f/fifo: not a regular file \(a pipe, a device or a socket\)" pelmaro "${h[@]}" --screenshot "$f/fifo"
check 2 '--screenshot /dev/null: not a regular file \(a pipe, a device or a socket\)' pelmaro "${h[@]}" --screenshot /dev/null
check 2 "--screenshot $f/file/s.png: $f/file is not a folder" pelmaro "${h[@]}" --screenshot "$f/file/s.png"
# The run's length, the script, the payload.
check 2 '--run-seconds 3601: at most 3600 seconds' pelmaro "${h[@]}" "${shot[@]}" --run-seconds 3601
check 2 '--run-seconds nan: not a number of seconds' pelmaro "${h[@]}" "${shot[@]}" --run-seconds nan
check 2 "--input $f/folder: a folder, not a file" pelmaro "${h[@]}" --input "$f/folder"
check 2 "--input $new/none.txt: no such file" pelmaro "${h[@]}" --input "$new/none.txt"
check 2 "--input $f/bad-script.txt: line 1: .*" pelmaro "${h[@]}" --input "$f/bad-script.txt" "${shot[@]}"
check 2 "--push $f/folder: a folder, not a file" pelmaro "${h[@]}" "${shot[@]}" --push "$f/folder"
check 2 "--push $f/list.json: holds no JSON object" pelmaro "${h[@]}" "${shot[@]}" --push "$f/list.json"
PELMARO_PUSH_DELIVERY=later check 2 'push_delivery "later" is not launch, active or background' \
  pelmaro "${h[@]}" "${shot[@]}" --push "$f/push.json"
# Only a regular file is read, and only so much: a device would be read until memory runs out, a
# pipe without a writer waited on for ever.
not_regular='not a regular file \(a pipe, a device or a socket\)'
check 2 "--input /dev/zero: $not_regular" pelmaro "${h[@]}" --input /dev/zero
check 2 "--input $f/fifo: $not_regular" pelmaro "${h[@]}" --input "$f/fifo"
check 2 "--push /dev/zero: $not_regular" pelmaro "${h[@]}" "${shot[@]}" --push /dev/zero
check 2 "--push $f/fifo: $not_regular" pelmaro "${h[@]}" "${shot[@]}" --push "$f/fifo"
check 2 "--input $f/large.txt: over 1 MiB \(a script holds at most 1 MiB\)" pelmaro "${h[@]}" --input "$f/large.txt"
check 2 "--push $f/large.txt: over 1 MiB \(a payload holds at most 1 MiB\)" pelmaro "${h[@]}" "${shot[@]}" \
  --push "$f/large.txt"
# A picture never replaces a file the command reads, whatever name either is given.
replace='\(the picture would replace it\)'
check 2 "--screenshot $f/script.txt: is the script of --input $f/script.txt $replace" \
  pelmaro "${h[@]}" --input "$f/script.txt" --screenshot "$f/script.txt"
check 2 "--screenshot $f/script-link.txt: is the script of --input $f/./script.txt $replace" \
  pelmaro "${h[@]}" --input "$f/./script.txt" --screenshot "$f/script-link.txt"
check 2 "--screenshot $f/push.json: is the payload of --push $f/push.json $replace" \
  pelmaro "${h[@]}" --push "$f/push.json" --screenshot "$f/push.json"
check 2 "--screenshot $f/file: is the handed-over file $f/file $replace" pelmaro "${h[@]}" --screenshot "$f/file" "$f/file"
check 2 "--input $f/shot-itself.txt: line 2: the shot.s file is the script of --input $f/shot-itself.txt $replace" \
  pelmaro "${h[@]}" --input "$f/shot-itself.txt"
check 2 "--input $f/shot-push.txt: line 1: the shot.s file is the payload of --push $f/push.json $replace" \
  pelmaro "${h[@]}" --input "$f/shot-push.txt" --push "$f/push.json"
check 2 "--input $f/shot-file.txt: line 1: the shot.s file is the handed-over file $f/file $replace" \
  pelmaro "${h[@]}" --input "$f/shot-file.txt" "$f/file"
# Options and files.
check 2 '--frobnicate: no such option \(--help lists the options\)' pelmaro "${h[@]}" --frobnicate
check 2 "b.txt: one FILE only \(a.txt is the first\)" pelmaro "${h[@]}" a.txt b.txt
# A handed file says nothing of itself when the run is refused.
check 2 "--size 1x1: $size_range" pelmaro "${h[@]}" --size 1x1 "${shot[@]}" "$f/file"
check 2 "--input $f/bad-script.txt: line 1: .*" pelmaro "${h[@]}" --input "$f/bad-script.txt" "${shot[@]}" "$f/file"
check 2 "--push $f/list.json: holds no JSON object" pelmaro "${h[@]}" "${shot[@]}" --push "$f/list.json" "$f/file"
# No display: a window run is refused, not run on a driver that shows nothing.
check 1 'no display; use --screenshot FILE to run headless' pelmaro "${h[@]}"

# pelmaro-uidemo takes the same options, and its own.
check 2 '--scene needs a value \(--help lists the options\)' pelmaro-uidemo "${h[@]}" --scene
check 2 '--scene nosuch: no such scene \(--list names them\)' pelmaro-uidemo "${h[@]}" "${shot[@]}" --scene nosuch
check 2 "--size 99999x99999: $size_range" pelmaro-uidemo --scene wifi "${h[@]}" --size 99999x99999 "${shot[@]}"
check 2 "--size 99999x99999: $size_range" pelmaro-uidemo --scene core --size 99999x99999 "${shot[@]}"
check 2 "--screenshot $f/folder: a folder, not a file" pelmaro-uidemo --scene grid --screenshot "$f/folder"
check 2 "--home $f/file: not a folder" pelmaro-uidemo --scene wifi --home "$f/file" "${shot[@]}"
check 2 "--screenshot $f/script.txt: is the script of --input $f/script.txt $replace" \
  pelmaro-uidemo --scene wifi "${h[@]}" --input "$f/script.txt" --screenshot "$f/script.txt"
check 2 "--input $f/fifo: $not_regular" pelmaro-uidemo --scene fonts "${h[@]}" --input "$f/fifo"
check 1 'no display; use --screenshot FILE to run headless' pelmaro-uidemo --scene wifi "${h[@]}"
check 1 'no display; use --screenshot FILE to run headless' pelmaro-uidemo --scene core

# A folder this user cannot write in (root writes everywhere: then nobody runs the cases), and a
# picture there this user may write: a picture is written beside the file it replaces.
mkdir -p "$f/locked" "$f/own-home"
: >"$f/locked/old.png"
chmod 666 "$f/locked/old.png"
chmod 555 "$f/locked"
if [ "$(id -u)" = 0 ]; then
  chmod -R o+rX "$work"
  chown 65534:65534 "$f/own-home"
  if command -v setpriv >/dev/null && setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$pelmaro"; then
    runner=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  else
    echo "skipped: a folder that cannot be written (run as root, and nobody cannot run $pelmaro)"
  fi
fi
if [ "$(id -u)" != 0 ] || [ ${#runner[@]} -gt 0 ]; then
  check 2 "--home $f/locked: cannot write in it \(Permission denied\)" pelmaro --home "$f/locked" "${shot[@]}"
  check 2 "--home $f/locked/home: cannot make it in $f/locked \(Permission denied\)" \
    pelmaro --home "$f/locked/home" "${shot[@]}"
  check 2 "--screenshot $f/locked/old.png: cannot write in its folder $f/locked \(Permission denied\)" \
    pelmaro --home "$f/own-home" --screenshot "$f/locked/old.png"
fi
runner=()

finish

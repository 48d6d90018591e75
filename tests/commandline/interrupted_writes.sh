#!/usr/bin/env bash
# The sweep of interrupted writes takes only its own, one table for every sweep: a start of the
# program, a run of pelmaro-library and a run of pelmaro-pages remove a temporary, an upload's
# part, a half-unpacked book or a scratch folder only when its name is whole in its writer's form
# and its writer has ended. A name that merely holds such a form (a user's book, a date, another
# program's folder) stays, and so does a temporary whose writer still works in another PID
# namespace: the sweeps run in one of their own (unshare -rpf), where the writer's id names no
# process, and only the lock the writer holds keeps its temporary; once the writer is killed
# (SIGKILL) the next run removes it. A Documents that is a symbolic link is swept through the
# link. Through the program: a book uploaded under a name that holds the form is still there, and
# in the library, after the next start.
#
#   interrupted_writes.sh PELMARO PELMARO_LIBRARY PELMARO_PAGES PELMARO_UIDEMO TXT
set -u
pelmaro=$1
library=$2
pages=$3
uidemo=$4
book=$5
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=check_support.sh
source "$here/check_support.sh"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

work=$(mktemp -d "${TMPDIR:-/tmp}/pelmaro-sweeps.XXXXXX")
holders=()
run=""
adding=""
trap 'for h in "${holders[@]}" $run $adding; do kill -KILL "$h" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"' EXIT

# A free process id: one that has ended.
sh -c 'exit 0' &
dead=$!
wait "$dead"

# The sweeps run in a PID namespace of their own where the system allows one.
apart=()
if unshare -rpf true 2>/dev/null; then
  apart=(unshare -rpf)
else
  echo "skipped: a writer in another PID namespace (unshare -rpf is not allowed here)"
fi

# hold FOLDER KIND: a writer of this namespace makes in FOLDER a temporary in its exact form,
# named with its own id ("file": ".w.txt.tmp-<pid>.1.1", "scratch": the folder
# "pelmaro-pages.scratch-<pid>-live01"), and holds its lock (flock) until it is killed. Its path
# goes to $held, its id to $holder.
hold() {
  rm -f "$work/held"
  # shellcheck disable=SC2016
  bash -c 'if [ "$2" = file ]; then path="$1/.w.txt.tmp-$$.1.1" && exec 9>"$path"
           else path="$1/pelmaro-pages.scratch-$$-live01" && mkdir "$path" && exec 9<"$path"; fi
           flock -x 9 && echo "$path" >"$3" && exec sleep 600' _ "$1" "$2" "$work/held" &
  holder=$!
  holders+=("$holder")
  for _ in $(seq 100); do
    [ -s "$work/held" ] && break
    sleep 0.05
  done
  held=$(cat "$work/held" 2>/dev/null)
  [ -n "$held" ] || fail "the writer that holds a $2 never took its lock"
}

# make ROW...: each ROW "stay PATH" or "go PATH": a file (or, for a PATH ending in "/", a folder
# with a file in it) made at PATH.
make_rows() {
  local row path
  for row in "$@"; do
    path=${row#* }
    mkdir -p "$(dirname "$path")"
    case "$path" in
      */) mkdir -p "$path" && echo x >"$path/inside" ;;
      *) echo x >"$path" ;;
    esac
  done
}

# check WHO ROW...: after WHO's sweep, a "stay" row is there and a "go" row is gone.
check_rows() {
  local who=$1 row path
  shift
  for row in "$@"; do
    path=${row#* }
    case "$row" in
      stay\ *) [ -e "$path" ] || fail "$who removed ${path#"$work"/}" ;;
      go\ *) [ -e "$path" ] && fail "$who left ${path#"$work"/}" ;;
    esac
  done
}

# --- The start and pelmaro-library: a home with its own Documents and one whose Documents is a
# link ---
for who in start pelmaro-library; do
  home="$work/$who/home"
  linked="$work/$who/linked-home"
  mkdir -p "$home/Documents" "$linked" "$work/$who/elsewhere"
  ln -s "$work/$who/elsewhere" "$linked/Documents"
  unpacked="$home/Library/Application Support/EpubReadData"
  rows=(
    "stay $home/Documents/.n.tmp-$dead.txt"
    "stay $home/Documents/.n.tmp-$dead.epub"
    "stay $home/Documents/.n.tmp-${dead}x"
    "stay $home/Documents/sub/.n.tmp-$dead.txt"
    "stay $home/Documents/.draft.tmp-20241201.txt"
    "stay $linked/Documents/.n.tmp-$dead.txt"
    "stay $unpacked/1.unpacking-$dead-1x/"
    "go $home/Documents/sub/.n.tmp-$dead.1.1"
    "go $home/Documents/.upload-$dead-1.part"
    "go $home/Library/Application Support/ReadCore/.bookrecord.json.tmp-$dead.2.345"
    "go $linked/Documents/.n.tmp-$dead.1.1"
    "go $unpacked/1.unpacking-$dead-1/"
  )
  make_rows "${rows[@]}"
  hold "$home/Documents" file
  rows+=("stay $held")
  holder_home=$holder
  hold "$linked/Documents" file
  rows+=("stay $held")
  for h in "$home" "$linked"; do
    if [ "$who" = start ]; then
      "${apart[@]}" "$pelmaro" --home "$h" --run-seconds 0 --screenshot "$work/shot.png" >"$work/out" 2>"$work/err"
    else
      "${apart[@]}" "$library" --home "$h" >"$work/out" 2>"$work/err"
    fi
    s=$?
    [ "$s" -eq 0 ] || fail "$who on ${h#"$work"/}: status $s: $(tail -c 300 "$work/err")"
  done
  check_rows "$who" "${rows[@]}"
  # The writers killed: their locks are gone with them, and the next run removes what they held.
  {
    kill -KILL "$holder_home" "$holder"
    wait "$holder_home" "$holder"
  } 2>/dev/null
  holders=()
  for h in "$home" "$linked"; do
    if [ "$who" = start ]; then
      "${apart[@]}" "$pelmaro" --home "$h" --run-seconds 0 --screenshot "$work/shot.png" >/dev/null 2>&1
    else
      "${apart[@]}" "$library" --home "$h" >/dev/null 2>&1
    fi
  done
  [ -z "$(find "$home/Documents" "$linked/Documents/" -name '.w.txt.tmp-*')" ] ||
    fail "$who: the temporaries of killed writers stayed: $(find "$home/Documents" "$linked/Documents/" -name '.w.txt.tmp-*')"
done

# --- A write of the program itself under way: pelmaro-library adding a book to a home that lies in
# the Documents of the home a start sweeps, stopped (SIGSTOP) while its copy's temporary is there;
# it goes on once the start is over and adds the book ---
outer="$work/outer"
inner="$outer/Documents/inner"
mkdir -p "$inner"
long_book="$work/长篇.txt"
for ((i = 1; i <= 8; i++)); do printf '第%d章\n' "$i" && cat "$book"; done >"$long_book"
for ((i = 0; i < 7; i++)); do cat "$long_book" "$long_book" >"$work/twice" && mv "$work/twice" "$long_book"; done
copying=""
for ((attempt = 1; attempt <= 10 && ${#copying} == 0; attempt++)); do
  rm -rf "${inner:?}"/*
  "$library" --home "$inner" --add "$long_book" >"$work/add.out" 2>"$work/add.err" &
  adding=$!
  until compgen -G "$inner/Documents/.*.tmp-*" >/dev/null || ! kill -0 "$adding" 2>/dev/null; do sleep 0.002; done
  kill -STOP "$adding" 2>/dev/null
  copying=$(compgen -G "$inner/Documents/.*.tmp-*")
  [ -n "$copying" ] || { kill -CONT "$adding" 2>/dev/null; wait "$adding"; adding=""; }
done
if [ -z "$copying" ]; then
  fail "the copy of pelmaro-library --add was never found under way"
else
  "${apart[@]}" "$pelmaro" --home "$outer" --run-seconds 0 --screenshot "$work/shot.png" >/dev/null 2>"$work/err" ||
    fail "the start of the outer home: $(tail -c 300 "$work/err")"
  [ -e "$copying" ] || fail "the start removed the temporary of a copy under way: ${copying#"$work"/}"
  kill -CONT "$adding"
  wait "$adding"
  s=$?
  adding=""
  [ "$s" -eq 0 ] || fail "the copy under way during a start: status $s: $(cat "$work/add.err")"
  cmp -s "$long_book" "$inner/Documents/长篇.txt" || fail "the book added during a start is not there whole"
fi

# --- pelmaro-pages: its scratch folders among other programs' in $TMPDIR ---
scratch="$work/pages-tmp"
mkdir -p "$scratch"
rows=(
  "stay $scratch/notes.scratch-${dead}x/"
  "stay $scratch/pelmaro-pages.scratch-$dead-abcdefg/"
  "stay $scratch/x.pelmaro-pages.scratch-$dead-abcdef/"
  "go $scratch/pelmaro-pages.scratch-$dead-abcdef/"
)
make_rows "${rows[@]}"
hold "$scratch" scratch
rows+=("stay $held")
TMPDIR="$scratch" "${apart[@]}" "$pages" "$book" --contents >/dev/null 2>"$work/err" ||
  fail "pelmaro-pages: $(tail -c 300 "$work/err")"
check_rows pelmaro-pages "${rows[@]}"
{
  kill -KILL "$holder"
  wait "$holder"
} 2>/dev/null
holders=()
TMPDIR="$scratch" "${apart[@]}" "$pages" "$book" --contents >/dev/null 2>&1
[ -e "$held" ] && fail "pelmaro-pages: the scratch folder of a killed run stayed"

# --- Through the program: a book uploaded as ".b.tmp-<dead>.txt" ---
home="$work/upload/home"
mkdir -p "$home"
"$pelmaro" --home "$home" --screenshot "$work/shot.png" >/dev/null 2>&1 || fail "the upload home's first start failed"
SDL_VIDEODRIVER=dummy PELMARO_WIFI_TRANSFER_PORT=0 PELMARO_WIFI_INTERFACE=lo \
  "$uidemo" --scene wifi --home "$home" >"$work/wifi.out" 2>"$work/wifi.err" &
run=$!
address=$(announced_address wifi-transfer-address "$work/wifi.out" "$run" 600)
if [ -z "$address" ]; then
  fail "the transfer page showed no address: $(tail -c 300 "$work/wifi.err")"
else
  port=${address#http://127.0.0.1:}
  answer=$(curl -sS --max-time 30 -H "X-Access-Code: ${address##*k=}" \
    -F "file=@$book;filename=.b.tmp-$dead.txt" "http://127.0.0.1:${port%%/*}/files")
  [ "$answer" = YES ] || fail "the upload of .b.tmp-$dead.txt was answered \"$answer\""
fi
kill -TERM "$run"
wait "$run"
s=$?
run=""
[ "$s" -eq 0 ] || fail "the transfer page's run: status $s: $(tail -c 300 "$work/wifi.err")"
"$pelmaro" --home "$home" --run-seconds 0 --screenshot "$work/shot.png" >/dev/null 2>"$work/err" ||
  fail "the next start failed: $(tail -c 300 "$work/err")"
cmp -s "$book" "$home/Documents/.b.tmp-$dead.txt" || fail "the uploaded book .b.tmp-$dead.txt is gone after the next start"
grep -q -F "\"bookPath\":\"Documents/.b.tmp-$dead.txt\"" "$home/Library/Application Support/ReadCore/bookrecord.json" ||
  fail "the uploaded book .b.tmp-$dead.txt is not in the library after the next start"
finish

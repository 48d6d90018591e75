#!/usr/bin/env bash
# The data folder, as the programs take it:
# - one program at a time owns it: while pelmaro runs on a home, a second pelmaro, pelmaro-uidemo
#   or pelmaro-library on it is refused in one line naming the home and the process that holds
#   it, status 1, and changes nothing; once the first ends, or is killed with SIGKILL, the home
#   can be used again;
# - a folder the program makes is closed to group and others whatever the umask, inside a home
#   someone else made too; one the user made keeps its mode;
# - without HOME the password database gives the user's home; where nothing names a place, one
#   line and status 2;
# - a picture is never written inside it, whatever path leads there (a bind mount of a folder in it
#   too), nor through a name swapped during the run; another user's link in a shared sticky folder
#   is not followed, and a picture named as a folder ("shot.png/") or through a link into a missing
#   folder is refused before the run, leaving nothing made;
# - a lock file that cannot be used is named in the refusal;
# - pelmaro-library --add leaves nothing behind but the book added: its scratch folder in $TMPDIR
#   and its copy's temporary in Documents go however the tool ends, a copy's temporary left by
#   SIGKILL by the tool's next run.
#   data_folder.sh PELMARO PELMARO_UIDEMO PELMARO_LIBRARY BOOK
set -u
# Folders are taken as named, relative to the folder it is started in, never found in CDPATH.
unset CDPATH
pelmaro=$1
uidemo=$2
library=$3
book=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=check_support.sh
source "$here/check_support.sh"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

# A short headless run of pelmaro on the home $1 (more arguments follow it).
start() {
  local home=$1
  shift
  "$pelmaro" --home "$home" --run-seconds 0 --screenshot "$work/shot.png" "$@" >"$work/out" 2>"$work/err"
}

# one_line STATUS PATTERN WHAT: the last run ended with STATUS, said nothing on stdout and one line
# on stderr matching PATTERN (an extended regular expression).
one_line() {
  local got=$1 want=$2 pattern=$3 what=$4
  [ "$got" -eq "$want" ] || fail "$what: status $got, not $want ($(head -c 300 "$work/err"))"
  [ ! -s "$work/out" ] || fail "$what: wrote to stdout: $(head -c 300 "$work/out")"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: not one line on stderr: $(head -c 600 "$work/err")"
  grep -q -E -- "^$pattern\$" "$work/err" || fail "$what: said \"$(head -c 300 "$work/err")\", not /$pattern/"
}

# refuses_picture_inside HOME TARGET: a picture at TARGET, by --screenshot and by a shot line, is
# refused in one line as lying inside the data folder HOME.
refuses_picture_inside() {
  local home=$1 target=$2
  local inside="lies inside the data folder $home \(a picture is never written among the program.s records and books\)"
  "$pelmaro" --home "$home" --screenshot "$target" >"$work/out" 2>"$work/err"
  one_line $? 2 "pelmaro: --screenshot $target: $inside" "pelmaro, a picture at $target"
  printf 'wait 1\nshot %s\n' "$target" >"$work/shot-inside.txt"
  "$uidemo" --scene wifi --home "$home" --input "$work/shot-inside.txt" >"$work/out" 2>"$work/err"
  one_line $? 2 "pelmaro-uidemo: --input $work/shot-inside.txt: line 2: the shot.s file $inside" \
    "pelmaro-uidemo, a shot line at $target"
}

# refuses_picture PICTURE WHY: a picture at PICTURE, by --screenshot and by a shot line, is refused
# before the run in one line saying WHY (an extended regular expression), on the pictures' home.
refuses_picture() {
  local picture=$1 why=$2
  "$pelmaro" --home "$home" --screenshot "$picture" >"$work/out" 2>"$work/err"
  one_line $? 2 "pelmaro: --screenshot $picture: $why" "--screenshot $picture"
  printf 'shot %s\n' "$picture" >"$work/shot-refused.txt"
  "$pelmaro" --home "$home" --input "$work/shot-refused.txt" >"$work/out" 2>"$work/err"
  one_line $? 2 "pelmaro: --input $work/shot-refused.txt: line 1: the shot.s file $picture: $why" "shot $picture"
}

# A server that takes connections and never answers: the install ping of a run pointed at it stays
# under way (15 s), and while it does a script's waits take their real time. Its port is in
# $silent_port, its process in $silent.
start_silent_server() {
  rm -f "$work/silent-port" "$work/silent-port.new"
  python3 -c 'import socket, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(64)
print(s.getsockname()[1], flush=True)
time.sleep(300)' >"$work/silent-port.new" &
  silent=$!
  for ((i = 0; i < 300; i++)); do
    grep -q -s '^[0-9][0-9]*$' "$work/silent-port.new" && mv "$work/silent-port.new" "$work/silent-port" && break
    sleep 0.05
  done
  silent_port=$(cat "$work/silent-port" 2>/dev/null)
  [ -n "$silent_port" ] || fail "the silent server did not start"
}

# swapped PICTURE TARGET OWNER WHY: a session on the pictures' home shoots PICTURE twice, 3 s of
# real time apart; once the first picture is there, PICTURE becomes a link to TARGET owned by
# OWNER. The second shot is refused at its write, status 1, in one line saying WHY, and TARGET
# keeps what it held.
swapped() {
  local picture=$1 target=$2 owner=$3 why=$4 held run status i
  held=$(sha256sum <"$target")
  rm -f "$picture"
  printf 'shot %s\nwait 3\nshot %s\n' "$picture" "$picture" >"$work/swapped.txt"
  PELMARO_ANALYTICS_PING_BASE="http://127.0.0.1:$silent_port/" "$pelmaro" --home "$home" --run-seconds 0 \
    --input "$work/swapped.txt" >"$work/out" 2>"$work/err" &
  run=$!
  for ((i = 0; i < 3000; i++)); do
    [ -e "$picture" ] && break
    kill -0 "$run" 2>/dev/null || break
    sleep 0.01
  done
  [ -e "$picture" ] || fail "a name swapped during the run ($picture): the first shot wrote nothing"
  rm -f "$picture" && ln -s "$target" "$picture" && chown -h "$owner" "$picture"
  wait "$run"
  status=$?
  [ "$status" -eq 1 ] || fail "$picture swapped for a link to $target: status $status, not 1"
  [ "$(grep -c -F -- "$picture" "$work/err")" -eq 1 ] ||
    fail "$picture swapped for a link to $target: not one line: $(grep -F -- "$picture" "$work/err" | head -c 600)"
  grep -q -E -- "^pelmaro: $work/swapped.txt: line 3: could not write the picture $picture: $why\$" "$work/err" ||
    fail "$picture swapped for a link to $target: said \"$(grep -F -- "$picture" "$work/err" | head -c 300)\""
  [ "$(sha256sum <"$target")" = "$held" ] || fail "$picture swapped for a link to $target: $target changed"
}

# The checks that need a user namespace of their own (a password database of the test's own, a
# bind mount): run by the script itself inside one.
inside_namespace() {
  work=$1
  # A bind mount of the home is the home under another name: a picture through it is refused as
  # one through a symbolic link is, the record already there and a new name in a new folder alike.
  local home="$work/pictures" bind="$work/bind" target before
  mkdir "$bind"
  mount --bind "$home" "$bind" || fail "cannot bind the home to $bind"
  before=$(state "$home")
  for target in "$bind/Library/Application Support/ReadCore/bookrecord.json" "$bind/Documents/new/shot.png"; do
    refuses_picture_inside "$home" "$target"
  done
  [ "$(state "$home")" = "$before" ] ||
    fail "the pictures through a bind mount changed the home: $(diff <(echo "$before") <(state "$home") | head -20)"
  umount "$bind"
  # So is a bind mount of a folder inside the home: its records and its books, a new name and a
  # new folder in it, before the run; and at the write, a name swapped for a link through it.
  mkdir "$work/rc" "$work/docs" "$work/swap-bound"
  mount --bind "$home/Library/Application Support/ReadCore" "$work/rc" || fail "cannot bind the records to $work/rc"
  mount --bind "$home/Documents" "$work/docs" || fail "cannot bind Documents to $work/docs"
  before=$(state "$home")
  for target in "$work/rc/bookrecord.json" "$work/docs/new.png" "$work/docs/new/shot.png"; do
    refuses_picture_inside "$home" "$target"
  done
  [ "$(state "$home")" = "$before" ] ||
    fail "the pictures through a bound folder changed the home: $(diff <(echo "$before") <(state "$home") | head -20)"
  start_silent_server
  local inside="lies inside the data folder $home \(a picture is never written among the program.s records and books\)"
  swapped "$work/swap-bound/shot.png" "$work/rc/bookrecord.json" "$(id -u)" "$inside"
  kill "$silent"
  wait "$silent" 2>/dev/null
  umount "$work/rc" "$work/docs"
  # Without HOME, the password database gives the user's home; without an entry for the user
  # nothing names a place.
  local database="$work/database"
  mkdir -p "$database/user"
  printf 'passwd: files\ngroup: files\n' >"$database/nsswitch.conf"
  printf 'root:x:0:0:root:%s:/bin/sh\n' "$database/user" >"$database/passwd"
  : >"$database/no-passwd"
  mount --bind "$database/nsswitch.conf" /etc/nsswitch.conf || fail "cannot mount over /etc/nsswitch.conf"
  mount --bind "$database/passwd" /etc/passwd || fail "cannot mount over /etc/passwd"
  (cd "$work" && env -u HOME -u PELMARO_HOME XDG_DATA_HOME=relative "$pelmaro" --run-seconds 0 \
    --screenshot "$work/shot.png" >"$work/out" 2>"$work/err") ||
    fail "without HOME: $(head -c 300 "$work/err")"
  [ -d "$database/user/.local/share/pelmaro/Documents" ] || fail "without HOME: not in the database's home"
  [ ! -e "$work/relative" ] || fail "a relative XDG_DATA_HOME was used"
  [ "$(stat -c %a "$database/user/.local/share/pelmaro")" = 700 ] || fail "the default home is open to others"
  umount /etc/passwd
  mount --bind "$database/no-passwd" /etc/passwd || fail "cannot mount over /etc/passwd"
  local before_all
  before_all=$(find "$work" | sort)
  env -u HOME -u PELMARO_HOME -u XDG_DATA_HOME "$pelmaro" --screenshot "$work/none/shot.png" \
    >"$work/out" 2>"$work/err"
  one_line $? 2 "pelmaro: no data folder: .* \(give --home DIR\)" "no place for the data folder"
  [ "$(find "$work" | sort)" = "$before_all" ] || fail "no place for the data folder: something was made"
  finish
}

if [ "${5:-}" = --inside-namespace ]; then
  inside_namespace "$6"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/pelmaro-data-folder.XXXXXX")
holders=()
cleanup() {
  for pid in "${holders[@]}"; do kill -KILL "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# --- One program at a time ---
home="$work/held"
"$library" --home "$home" --add "$book" >/dev/null 2>"$work/err" || fail "the first book: $(cat "$work/err")"

# Starts pelmaro on the home in the background and waits until it holds the home (its id in the
# lock file); its id is then in $holder.
hold() {
  "$pelmaro" --home "$home" --screenshot "$work/holder.png" >"$work/holder.out" 2>&1 &
  holder=$!
  holders+=("$holder")
  for ((i = 0; i < 6000; i++)); do
    [ "$(head -n 1 "$home/pelmaro.lock" 2>/dev/null)" = "$holder" ] && return 0
    kill -0 "$holder" 2>/dev/null || fail "the holder ended before it held the home: $(cat "$work/holder.out")"
    sleep 0.01
  done
  fail "the holder never held the home"
}

hold
kill -STOP "$holder"
before=$(state "$home")
held="in use by process $holder \(pelmaro\)"
"$pelmaro" --home "$home" --screenshot "$work/second.png" >"$work/out" 2>"$work/err"
one_line $? 1 "pelmaro: --home $home: $held" "pelmaro on a held home"
[ ! -e "$work/second.png" ] || fail "pelmaro on a held home wrote its picture"
PELMARO_HOME="$home" "$pelmaro" --screenshot "$work/second.png" >"$work/out" 2>"$work/err"
one_line $? 1 "pelmaro: the data folder $home: $held" "pelmaro on a held home from the environment"
"$uidemo" --scene wifi --home "$home" --screenshot "$work/second.png" >"$work/out" 2>"$work/err"
one_line $? 1 "pelmaro-uidemo: --home $home: $held" "pelmaro-uidemo on a held home"
"$library" --home "$home" --delete 0 >"$work/out" 2>"$work/err"
one_line $? 1 "pelmaro-library: --home $home: $held" "pelmaro-library --delete on a held home"
"$library" --home "$home" --add "$book" >"$work/out" 2>"$work/err"
one_line $? 1 "pelmaro-library: --home $home: $held" "pelmaro-library --add on a held home"
[ "$(state "$home")" = "$before" ] ||
  fail "the refused runs changed the home: $(diff <(echo "$before") <(state "$home") | head -20)"

# Once the first run ends, the home is free, and holds what the first run left.
kill -CONT "$holder"
wait "$holder" || fail "the holder failed: $(cat "$work/holder.out")"
"$library" --home "$home" >"$work/out" 2>"$work/err" || fail "after the holder ended: $(cat "$work/err")"
grep -q -P "\ttxt\t$(basename "$book" .txt)\t" "$work/out" || fail "the first run's library lost the book: $(cat "$work/out")"

# A holder killed with SIGKILL frees the home too.
hold
kill -KILL "$holder"
wait "$holder" 2>/dev/null
start "$home" || fail "after the holder was killed: $(head -c 300 "$work/err")"
"$library" --home "$home" >"$work/out" 2>"$work/err" || fail "pelmaro-library after the kill: $(cat "$work/err")"

# --- Folders made are closed to others ---
for mask in 000 022 077; do
  (umask "$mask" && start "$work/umask-$mask/made/home") || fail "umask $mask: $(head -c 300 "$work/err")"
  for folder in "$work/umask-$mask" "$work/umask-$mask/made" "$work/umask-$mask/made/home"; do
    [ "$(stat -c %a "$folder")" = 700 ] || fail "umask $mask: $folder is $(stat -c %a "$folder")"
  done
  (umask "$mask" && "$library" --home "$work/library-$mask" >/dev/null 2>"$work/err") ||
    fail "pelmaro-library, umask $mask: $(cat "$work/err")"
  [ "$(stat -c %a "$work/library-$mask")" = 700 ] || fail "pelmaro-library, umask $mask: the home is open to others"
done
# The trial write of a start goes to the deepest folder a start makes (app/Launch.cpp).
deepest=$(cd "$work/umask-022/made/home" && find . -type d | awk -F/ '{ print NF "\t" $0 }' | sort -n | tail -n 1 | cut -f 2)
[ "$deepest" = "./Library/Application Support/ReadCore/TTFFont/localFont" ] ||
  fail "the deepest folder of a fresh home is $deepest, not the one of the trial write"
(umask 000 && env -u PELMARO_HOME -u XDG_DATA_HOME HOME="$work/user" "$pelmaro" --run-seconds 0 \
  --screenshot "$work/shot.png" >/dev/null 2>"$work/err") || fail "the home from HOME: $(head -c 300 "$work/err")"
[ "$(stat -c %a "$work/user/.local/share/pelmaro")" = 700 ] || fail "the home from HOME is open to others"
mkdir -m 755 "$work/users-own"
start "$work/users-own" || fail "a home the user made: $(head -c 300 "$work/err")"
[ "$(stat -c %a "$work/users-own")" = 755 ] || fail "a home the user made changed its mode"
# Whoever made the home and its Documents (mode 0755, as a test run once left a default home),
# every folder a start and pelmaro-library --add make inside it is the program's own, closed to
# others, under umask 000 too; the folders made before keep their modes.
open="$work/made-by-another"
mkdir -m 755 "$open" "$open/Documents"
(umask 000 && start "$open" && "$library" --home "$open" --add "$book" >/dev/null 2>"$work/err") ||
  fail "a home made 0755, umask 000: $(head -c 300 "$work/err")"
[ -d "$open/Library/Preferences" ] || fail "a home made 0755: the start made no Library/Preferences"
opened=$(find "$open" -mindepth 1 -type d ! -path "$open/Documents" ! -perm 700 -printf '%m %P, ')
[ -z "$opened" ] || fail "a home made 0755, umask 000: folders made open to others: $opened"
[ "$(stat -c %a "$open") $(stat -c %a "$open/Documents")" = "755 755" ] || fail "a home made 0755: its folders changed their modes"

# --- Pictures stay out of the data folder ---
# A picture (--screenshot or a script's shot line, in pelmaro and pelmaro-uidemo) that would land
# in the home, whatever name leads there (a symbolic link from outside, "..", a relative name
# with --home .), is refused in one line, status 2, and the home is left as it was; a picture
# beside the home is written.
home="$work/pictures"
"$library" --home "$home" --add "$book" >/dev/null 2>"$work/err" || fail "the pictures' home: $(cat "$work/err")"
records="$home/Library/Application Support/ReadCore/bookrecord.json"
[ -f "$records" ] || fail "the library left no record at $records"
stored_book="$home/Documents/$(basename "$book")"
ln -s "$home/Documents" "$work/to-documents"
mkdir "$work/beside"
inside="lies inside the data folder $home \(a picture is never written among the program.s records and books\)"
before=$(state "$home")
for target in "$records" "$stored_book" "$home/pelmaro.lock" "$work/to-documents/$(basename "$book")" \
  "$work/beside/../pictures/Documents/new/shot.png"; do
  refuses_picture_inside "$home" "$target"
done
"$uidemo" --scene wifi --home "$work/to-documents/.." --screenshot "$stored_book" >"$work/out" 2>"$work/err"
one_line $? 2 "pelmaro-uidemo: --screenshot $stored_book: $inside" "pelmaro-uidemo on a home named through a symbolic link"
printf 'shot %s\n' "$stored_book" >"$work/shot-inside.txt"
"$pelmaro" --home "$home" --input "$work/shot-inside.txt" >"$work/out" 2>"$work/err"
one_line $? 2 "pelmaro: --input $work/shot-inside.txt: line 1: the shot.s file $inside" "pelmaro, a shot line in the home"
(cd "$home" && "$pelmaro" --home . --screenshot shot.png >"$work/out" 2>"$work/err")
one_line $? 2 "pelmaro: --screenshot shot.png: $inside" "pelmaro --home . with a relative picture name"
[ "$(state "$home")" = "$before" ] ||
  fail "the refused pictures changed the home: $(diff <(echo "$before") <(state "$home") | head -20)"
# Beside the home, even under a name that begins with the home's.
printf 'wait 1\nshot %s\n' "$work/beside/shot.png" >"$work/shot-beside.txt"
"$pelmaro" --home "$home" --run-seconds 0 --input "$work/shot-beside.txt" --screenshot "$work/pictures.png" \
  >"$work/out" 2>"$work/err" || fail "pictures beside the home: $(head -c 300 "$work/err")"
for picture in "$work/pictures.png" "$work/beside/shot.png"; do
  [ "$(head -c 4 "$picture" 2>/dev/null | tail -c 3)" = PNG ] || fail "no picture at $picture"
done
cmp -s "$book" "$stored_book" || fail "the book in the home changed"

# A picture's name is looked at again when it is written: swapped during the run for a link to the
# home's records, or for another user's link in a shared sticky folder to a file of the user's
# own, it is refused then (status 1, one line). Before the run (status 2) such a link is refused,
# and so are a name of a folder ("/" at its end) and a link into a folder that does not exist,
# with nothing made.
start_silent_server
holders+=("$silent")
mkdir "$work/swap"
swapped "$work/swap/shot.png" "$records" "$(id -u)" "$inside"
printf 'mine\n' >"$work/mine.txt"
mkdir -m 1777 "$work/shared"
chmod 1777 "$work/shared"
not_followed="belongs to another user in the shared folder $work/shared \(sticky, anyone may write in it\): it is not followed"
if [ "$(id -u)" = 0 ]; then
  swapped "$work/shared/shot.png" "$work/mine.txt" 65534 "the symbolic link $work/shared/shot.png $not_followed"
  ln -s "$work/mine.txt" "$work/shared/planted.png" && chown -h 65534 "$work/shared/planted.png"
  refuses_picture "$work/shared/planted.png" "the symbolic link $work/shared/planted.png $not_followed"
else
  echo "skipped: another user's link in a shared folder (it takes root to give a link to another user)"
fi
[ "$(cat "$work/mine.txt")" = mine ] || fail "the user's own file behind another user's link changed"
refuses_picture "$work/slash/shot.png/" "names a folder \(it ends with /\), not a file"
ln -s "$work/missing/folder/shot.png" "$work/dangling.png"
refuses_picture "$work/dangling.png" \
  "the symbolic link $work/dangling.png leads to $work/missing/folder/shot.png, whose folder $work/missing does not exist"
for made in "$work/slash" "$work/missing"; do
  [ ! -e "$made" ] || fail "a refused picture left $made"
done
kill "$silent"
wait "$silent" 2>/dev/null

# --- A lock file that cannot be used is named ---
# A folder, a symbolic link, a pipe, another name of a file (a hard link) or a file this user may
# not write at the lock file's place: each program says which file it is and what is wrong with
# it, with its status for a home it cannot use, and changes nothing (nor the file a link names).
# A lock file given a second name while a program holds it (a hard-link backup taken meanwhile)
# is held: the home is in use, as any held one is; once the holder ends, it is refused.
home="$work/locks"
mkdir -p "$home/Documents" "$work/nobody"
cp "$book" "$home/Documents/"
printf 'not a lock\n' >"$work/lock-target"
chmod o+x "$work"
chown 65534:65534 "$work/nobody" 2>/dev/null
for kind in folder link hardlink held-hardlink pipe unwritable; do
  runner=()
  holder=""
  rm -rf "$home/pelmaro.lock"
  case $kind in
    folder) mkdir "$home/pelmaro.lock" && what='is a folder' ;;
    link) ln -s "$work/lock-target" "$home/pelmaro.lock" && what='is a symbolic link' ;;
    hardlink) ln "$work/lock-target" "$home/pelmaro.lock" && what='has more than one name \(a hard link\)' ;;
    held-hardlink)
      hold
      ln "$home/pelmaro.lock" "$work/lock-backup"
      kill -STOP "$holder"
      what='has more than one name \(a hard link\)'
      ;;
    pipe) mkfifo "$home/pelmaro.lock" && what='is not a regular file \(a pipe, a device or a socket\)' ;;
    unwritable)
      : >"$home/pelmaro.lock" && chmod 000 "$home/pelmaro.lock"
      what='cannot be written \(Permission denied\)'
      # Root may write any file: a user that is not root runs these.
      if [ "$(id -u)" = 0 ]; then
        if command -v setpriv >/dev/null && setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$pelmaro"; then
          chown -R 65534:65534 "$home"
          runner=(setpriv --reuid=65534 --regid=65534 --clear-groups)
        else
          echo "skipped: a lock file that cannot be written (run as root, and nobody cannot run $pelmaro)"
          continue
        fi
      fi
      ;;
  esac
  before=$(state "$home")
  for program in pelmaro pelmaro-uidemo pelmaro-library; do
    case $program in
      pelmaro) command=("$pelmaro" --home "$home" --screenshot "$work/nobody/shot.png") want=2 ;;
      pelmaro-uidemo) command=("$uidemo" --scene wifi --home "$home" --screenshot "$work/nobody/shot.png") want=2 ;;
      pelmaro-library) command=("$library" --home "$home") want=1 ;;
    esac
    "${runner[@]}" "${command[@]}" >"$work/out" 2>"$work/err"
    got=$?
    if [ -n "$holder" ]; then
      one_line "$got" 1 "$program: --home $home: in use by process $holder \(pelmaro\)" "$program, a lock file ($kind)"
    else
      one_line "$got" "$want" "$program: --home $home: its lock file $home/pelmaro.lock $what; remove it" \
        "$program, a lock file ($kind)"
    fi
  done
  [ "$(state "$home")" = "$before" ] ||
    fail "a lock file ($kind): the home changed: $(diff <(echo "$before") <(state "$home") | head -20)"
  [ ! -e "$work/nobody/shot.png" ] || fail "a lock file ($kind): a picture was written"
  if [ -n "$holder" ]; then
    kill -CONT "$holder"
    wait "$holder" || fail "a lock file ($kind): the holder failed: $(cat "$work/holder.out")"
    "$library" --home "$home" >"$work/out" 2>"$work/err"
    one_line $? 1 "pelmaro-library: --home $home: its lock file $home/pelmaro.lock $what; remove it" \
      "pelmaro-library, a lock file ($kind) once its holder ended"
    rm -f "$work/lock-backup"
  fi
done
[ "$(cat "$work/lock-target")" = "not a lock" ] || fail "the file a linked lock file names changed"

# --- What pelmaro-library --add leaves ---
# A book to add is first opened in a scratch folder in $TMPDIR, which goes however the tool ends:
# the book added, the book refused, and SIGINT, SIGTERM, SIGHUP or SIGQUIT during the check (the
# tool then ends by that signal at once, before the home is made). The same signals during the
# copy into Documents end the tool by them too, with nothing of the copy left there and nothing
# added; SIGKILL leaves the copy's temporary, which the tool's next run on the home removes, while
# the temporary of a process that runs stays. A book that goes once its check is done is named in
# the refusal, not the copy. A signal once the book is in ends the tool by it after the line that
# says it was added.
scratch="$work/tmpdir"
mkdir "$scratch"
TMPDIR="$scratch" "$library" --home "$work/scratch-home" --add "$book" >/dev/null 2>"$work/err" ||
  fail "a book added with a TMPDIR of its own: $(cat "$work/err")"
head -c 4000 /dev/zero | tr '\0' 'x' >"$work/not-a-book.epub"
TMPDIR="$scratch" "$library" --home "$work/scratch-home" --add "$work/not-a-book.epub" >"$work/out" 2>"$work/err"
one_line $? 1 "pelmaro-library: $work/not-a-book.epub: not a book the reader opens: .*" "a file that is no book"
[ -z "$(ls -A "$scratch")" ] || fail "the book's checks left $(ls -A "$scratch")"
# A book long enough to check that a signal finds the check under way (1,024 chapters, 23 MB).
long_book="$work/long/长篇.txt"
mkdir "$work/long"
for ((i = 1; i <= 8; i++)); do printf '第%d章\n' "$i" && cat "$book"; done >"$long_book"
for ((i = 0; i < 7; i++)); do cat "$long_book" "$long_book" >"$work/long/twice" && mv "$work/long/twice" "$long_book"; done
# interrupted PHASE SIGNAL: the tool adding the long book to the home "$work/interrupted", given
# SIGNAL once PHASE (check or copy) is under way; its status then is in $status. SIGQUIT dumps no
# core.
interrupted() {
  local phase=$1 signal=$2 program
  rm -rf "$work/interrupted"
  (ulimit -c 0 && TMPDIR="$scratch" exec "$library" --home "$work/interrupted" --add "$long_book" \
    >"$work/out" 2>"$work/err") &
  program=$!
  local under_way="$scratch/pelmaro-library-*"
  [ "$phase" = copy ] && under_way="$work/interrupted/Documents/.*.tmp-*"
  until compgen -G "$under_way" >/dev/null || ! kill -0 "$program" 2>/dev/null; do sleep 0.002; done
  kill -s "$signal" "$program" 2>/dev/null
  wait "$program" 2>/dev/null
  status=$?
}
for row in "check INT" "check TERM" "check HUP" "check QUIT" "copy INT" "copy TERM" "copy HUP" "copy QUIT"; do
  read -r phase signal <<<"$row"
  want=$((128 + $(kill -l "$signal")))
  caught=""
  # A run that ended before the signal came is tried again.
  for ((attempt = 1; attempt <= 10 && ${#caught} == 0; attempt++)); do
    interrupted "$phase" "$signal"
    [ -z "$(ls -A "$scratch")" ] || fail "SIG$signal during the book's $phase left $(ls -A "$scratch")"
    rm -rf "${scratch:?}"/*
    # Documents holds nothing, or the book whole (a signal that came once the copy was done).
    left=$(ls -A "$work/interrupted/Documents" 2>/dev/null)
    if [ -n "$left" ] && { [ "$left" != 长篇.txt ] || ! cmp -s "$long_book" "$work/interrupted/Documents/$left"; }; then
      fail "SIG$signal during the book's $phase (status $status) left in Documents: $left"
    fi
    [ "$status" -eq "$want" ] || continue
    if [ "$phase" = check ]; then
      [ ! -e "$work/interrupted" ] && caught=yes
    elif [ -z "$left" ]; then
      caught=yes
      "$library" --home "$work/interrupted" >"$work/out" 2>"$work/err" || fail "after SIG$signal: $(cat "$work/err")"
      ! grep -q 长篇 "$work/out" || fail "SIG$signal during the copy left the book in the library: $(cat "$work/out")"
    fi
  done
  [ -n "$caught" ] || fail "SIG$signal never found the book's $phase under way (status $status: $(head -c 300 "$work/err"))"
done
# The book goes between its check and its copy: the tool is stopped while its check's child runs
# (its parent waits for it then, before the copy), the book removed once the child is done, and
# the tool let go on. A child not caught running is tried again.
going="$work/going/长篇.txt"
mkdir "$work/going"
caught=""
for ((attempt = 1; attempt <= 10 && ${#caught} == 0; attempt++)); do
  cp "$long_book" "$going"
  rm -rf "$work/gone"
  (TMPDIR="$scratch" exec "$library" --home "$work/gone" --add "$going" >"$work/out" 2>"$work/err") &
  program=$!
  child=""
  until [ -n "$child" ] || ! kill -0 "$program"; do read -r child _ <"/proc/$program/task/$program/children"; done 2>/dev/null
  kill -STOP "$program"
  if [ -n "$child" ] && [ -e "/proc/$child" ]; then
    caught=yes
    until read -r _ _ state _ <"/proc/$child/stat" && [ "$state" = Z ]; do sleep 0.01; done 2>/dev/null
    rm "$going"
  fi
  kill -CONT "$program"
  wait "$program"
  status=$?
done
if [ -n "$caught" ]; then
  one_line "$status" 1 "pelmaro-library: cannot read $going: No such file or directory; it is not added" \
    "a book gone before its copy"
  [ -z "$(ls -A "$work/gone/Documents" 2>/dev/null)" ] || fail "a book gone before its copy left $(ls -A "$work/gone/Documents")"
else
  fail "the book's check was never caught under way"
fi
# A signal once the book is in: the listing that follows goes to a pipe that is not read, which
# a library of many books (long names) fills, so the tool waits there with the book in.
many="$work/many"
mkdir -p "$many/Documents"
{ printf '第一章\n'; head -c 3000 /dev/zero | tr '\0' 'x'; } >"$work/small.txt"
for ((i = 0; i < 300; i++)); do
  printf -v name 'book-%03d-%0200d.txt' "$i" 0
  cp "$work/small.txt" "$many/Documents/$name"
done
cp "$work/small.txt" "$work/addition.txt"
mkfifo "$work/listing"
(TMPDIR="$scratch" exec "$library" --home "$many" --add "$work/addition.txt" >"$work/listing" 2>"$work/err") &
program=$!
exec {listing}<"$work/listing"
: >"$work/out"
many_records="$many/Library/Application Support/ReadCore/bookrecord.json"
until grep -q '"bookName":"addition"' "$many_records" 2>/dev/null || ! kill -0 "$program" 2>/dev/null; do
  sleep 0.01
done
kill -INT "$program"
cat <&"$listing" >/dev/null
exec {listing}<&-
wait "$program"
one_line $? 130 "pelmaro-library: added $work/addition.txt to the library \(Documents/addition.txt\)" \
  "SIGINT once the book is in"
"$library" --home "$many" >"$work/out" 2>"$work/err" || fail "after SIGINT once the book was in: $(cat "$work/err")"
grep -q -P "\ttxt\taddition\tDocuments/addition.txt$" "$work/out" || fail "the book added before SIGINT is not listed"
# SIGKILL during the copy leaves its temporary; the next run removes it and says so, and keeps the
# temporary of a process that runs (this script).
copying=""
for ((attempt = 1; attempt <= 10 && ${#copying} == 0; attempt++)); do
  interrupted copy KILL
  copying=$(cd "$work/interrupted/Documents" 2>/dev/null && compgen -G ".长篇.txt.tmp-*")
done
[ -n "$copying" ] || fail "SIGKILL never found the copy under way (status $status)"
: >"$work/interrupted/Documents/.other.txt.tmp-$$.1.1"
"$library" --home "$work/interrupted" >"$work/out" 2>"$work/err" || fail "after SIGKILL: $(cat "$work/err")"
[ "$(ls -A "$work/interrupted/Documents")" = ".other.txt.tmp-$$.1.1" ] ||
  fail "the run after SIGKILL left in Documents: $(ls -A "$work/interrupted/Documents")"
grep -q -F "removed 1 temporaries of interrupted writes below $work/interrupted" "$work/err" ||
  fail "the run after SIGKILL did not say what it removed: $(cat "$work/err")"

# --- No place for the data folder: in a user namespace ---
if unshare -Urm true 2>/dev/null; then
  unshare -Urm "$0" "$pelmaro" "$uidemo" "$library" "$book" --inside-namespace "$work" || failures=$((failures + 1))
else
  echo "skipped: a password database without the user, a bind mount of the home (no user namespace here: unshare -Urm failed)"
fi

finish

#!/usr/bin/env bash
# Plays one scripted session (tests/fixtures/sessions/*.txt) against a stand-in of its own and
# fails when the program fails: a command that cannot run, an `expect` that does not hold, a
# crash at exit.
#
#   run-session.sh BUILD_DIR SESSION_FILE WORK_DIR
#
# ctest runs it for every session; by hand, from the checkout (after a build), it plays a session
# as ctest does, its header applied: tests/sessions/run-session.sh build
# tests/fixtures/sessions/NAME.txt /tmp/NAME (WORK_DIR, new or empty or its own from an earlier
# run, is emptied first; the pictures of its `shot` lines land there). Paths may be relative to
# the folder it is started in.
#
# The session's header says how it runs (README.md beside the sessions):
#   #@ program pelmaro | pelmaro-uidemo --scene NAME     what runs it (required)
#   #@ size 375x667@2                                     the screen (375x667@2 by default)
#   #@ env KEY=VALUE                                      PORT stands for the stand-in's port
#   #@ launches-before N                                  launches of pelmaro on the home before
#                                                         the session (1 by default: the welcome
#                                                         pages have shown; 0: a new home)
#   #@ app-file PATH TEXT                                 a file of the data folder's Application
#                                                         Support folder, written before the launches
#   #@ document NAME FIXTURE                              tests/fixtures/FIXTURE copied into the
#                                                         home's Documents as NAME (a path in it, as
#                                                         Inbox/x.rar), before the launches
#   #@ knob JSON                                          a knob of the stand-in (POST /_standin/knobs),
#                                                         set after the launches, before the session
#   #@ max-seconds N                                      the session fails when it runs longer than
#                                                         N seconds of real time (leaving out the
#                                                         time its main thread waited for a processor)
set -euo pipefail
# Folders are taken as named, relative to the folder it is started in, never found in CDPATH.
unset CDPATH
usage_line="usage: tests/sessions/run-session.sh BUILD_DIR SESSION_FILE WORK_DIR"
for arg in "$@"; do
  case "$arg" in
    -h|--help)
      cat <<USAGE
$usage_line

Plays one scripted session against a stand-in of its own, as ctest does, its "#@" lines applied
(tests/fixtures/sessions/README.md says what they mean), and fails when the program fails: a
command that cannot run, an expect that does not hold, a crash at exit.

  BUILD_DIR     the build folder (build): its pelmaro, pelmaro-uidemo and pelmaro-standin
  SESSION_FILE  the session (tests/fixtures/sessions/NAME.txt)
  WORK_DIR      a folder it works in: the home, the stand-in's log, the pictures of the
                session's shot lines; a new or empty folder, or one an earlier run made
                (marked by its file .run-session), which it empties first; a folder holding
                anything else is refused and left as it is
  -h, --help    this help
USAGE
      exit 0
      ;;
  esac
done
# A fault of the command line: what is wrong, then the usage line; status 2.
usage() {
  echo "run-session: $1" >&2
  echo "$usage_line" >&2
  exit 2
}
[ $# -eq 3 ] || usage "three arguments, not $# (--help explains them)"
[ -d "$1" ] || usage "$1: no such folder (BUILD_DIR, the build folder)"
[ -f "$2" ] || usage "$2: no such file (SESSION_FILE, a session of tests/fixtures/sessions/)"
[ -n "$3" ] || usage "WORK_DIR is empty"
root="$(cd "$(dirname -- "$0")/../.." && pwd)"
# shellcheck source=../support/standin_address.sh
source "$root/tests/support/standin_address.sh"
# shellcheck source=../support/work_folder.sh
source "$root/tests/support/work_folder.sh"
# The build folder and the session file are taken as named: "-" and "--" are folders too.
as_named build "$1"
build="$(cd "$build" && pwd)"
as_named session "$2"
session="$(cd "$(dirname -- "$session")" && pwd)/$(basename -- "$session")"
work="$3"

directive() { sed -n "s/^#@ $1 //p" "$session"; }

program_line="$(directive program | head -n1)"
if [ -z "$program_line" ]; then
  echo "run-session: $session has no \"#@ program\" line" >&2
  exit 2
fi
read -r -a program_words <<<"$program_line"
case "${program_words[0]}" in
  pelmaro) program_words[0]="$build/app/pelmaro" ;;
  pelmaro-uidemo) program_words[0]="$build/tools/pelmaro-uidemo" ;;
  *) echo "run-session: unknown program \"${program_words[0]}\"" >&2; exit 2 ;;
esac
size="$(directive size | head -n1)"
size="${size:-375x667@2}"

take_work_folder "$work" run-session || exit 2
cd -- "$work_folder"
work="$(pwd)"

# The log exists before the stand-in starts: the background job opens it only once it runs, and
# a read before that would end this script (set -e) without a word.
: >standin.log
"$build/tests/servers/pelmaro-standin" --port 0 --catalogue "$root/tests/fixtures/standin" >standin.log 2>&1 &
standin=$!
trap 'kill "$standin" 2>/dev/null || true' EXIT
if ! base=$(standin_address standin.log "$standin"); then
  echo "run-session: the stand-in did not start" >&2
  cat standin.log >&2
  exit 2
fi
port="${base##*:}"

# The program's clock stands still while it waits for its workers and the stand-in, so that what
# a session sees follows from its lines alone, however busy the machine is. A session against
# slow servers runs paced instead (#@ env PELMARO_HEADLESS_PACED=1): the real time spent waiting
# moves the clock on, and the run keeps to its length.
export PELMARO_HEADLESS_PACED=0
while IFS= read -r line; do
  # PORT alone stands for the port; a name that holds it (WIFI_TRANSFER_PORT) stays as it is.
  [ -n "$line" ] && export "$(printf '%s' "$line" | sed "s/\bPORT\b/$port/g")"
done < <(directive env)
# shellcheck source=/dev/null
source "$root/scripts/standin-env" "$base"

home="$work/home"
mkdir -p "$home"
# Files of the application's data folder the session starts with (stored settings and the like).
while IFS= read -r line; do
  [ -z "$line" ] && continue
  file="$home/Library/Application Support/${line%% *}"
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "${line#* }" >"$file"
done < <(directive app-file)
# Books already in Documents (as a transfer or another app leaves them), from the fixtures.
while IFS= read -r line; do
  [ -z "$line" ] && continue
  mkdir -p "$(dirname "$home/Documents/${line%% *}")"
  cp "$root/tests/fixtures/${line#* }" "$home/Documents/${line%% *}"
done < <(directive document)
launches="$(directive launches-before | head -n1)"
for i in $(seq "${launches:-1}"); do
  "$build/app/pelmaro" --home "$home" --size "$size" --screenshot "$work/launch-$i.png" >/dev/null
done

# Knobs make routes of the stand-in slow, silent or failing for the session itself.
while IFS= read -r knob; do
  [ -z "$knob" ] && continue
  answer="$(curl -sS --max-time 30 -X POST --data-binary "$knob" "$base/_standin/knobs")" || answer=""
  case "$answer" in *'"ok"'*) ;; *) echo "run-session: the stand-in refused the knob $knob: $answer" >&2; exit 2 ;; esac
done < <(directive knob)
max_seconds="$(directive max-seconds | head -n1)"

echo "running: ${program_words[*]} --home $home --size $size --input $session"
started=$(date +%s.%N)
"${program_words[@]}" --home "$home" --size "$size" --input "$session" &
program=$!
# How long the program's main thread stood ready to run while the machine had no processor for
# it (the second figure of its schedstat, in nanoseconds), read until the program ends: that part
# of the run is the machine's load, not the program's waiting, and max-seconds leaves it out.
queued=0
while kill -0 "$program" 2>/dev/null; do
  read -r _ ns _ 2>/dev/null <"/proc/$program/schedstat" && queued=$ns
  sleep 0.2
done
wait "$program"
took=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
ready=$(awk -v n="$queued" 'BEGIN { printf "%.1f", n / 1e9 }')
own=$(awk -v t="$took" -v r="$ready" 'BEGIN { printf "%.1f", t - r }')
echo "run-session: the session took ${took}s, ${ready}s of it waiting for a processor"
if [ -n "$max_seconds" ] && awk -v t="$own" -v m="$max_seconds" 'BEGIN { exit !(t > m) }'; then
  echo "run-session: the session took ${own}s besides waiting for a processor, more than its ${max_seconds}s" >&2
  exit 1
fi

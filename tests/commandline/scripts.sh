#!/usr/bin/env bash
# Bad command lines of the scripts a person runs: each is refused with its status and a line on
# stderr that names what is wrong, before the script does anything (builds, fuzzes, runs
# tests); a ctest pattern that matches no test is a failure of scripts/update-references, not
# a run of nothing; and the scripts that empty their work folder take only a new or empty one, or
# their own from an earlier run, and work in the folder they took, whatever its name.
#   scripts.sh SOURCE_DIR BUILD_DIR
set -u
root=$1
build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/pelmaro-scripts-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
# shellcheck source=check_support.sh
source "$(dirname "$0")/check_support.sh"

# scripts/update-references works on the build/ beside it: played in a copy of the checkout's
# layout (a repository of its own) whose build/ is BUILD_DIR.
checkout="$work/checkout"
mkdir -p "$checkout/scripts" "$checkout/tests/fixtures/references"
ln -s "$root/scripts/update-references" "$checkout/scripts/update-references"
ln -s "$build" "$checkout/build"
git -C "$checkout" init -q

# check STATUS LINE-PATTERN COMMAND...: the command ends with STATUS and a line on stderr matches
# LINE-PATTERN (an extended regular expression); it makes nothing in the folder it runs in.
check() {
  local want=$1 pattern=$2
  shift 2
  mkdir -p "$work/run"
  (cd "$work/run" && timeout 120 "$@" >"$work/out" 2>"$work/err" </dev/null)
  local status=$?
  local what="${*#"$root"/}"
  [ "$status" -eq "$want" ] || fail "$what: status $status, not $want ($(head -c 300 "$work/err"))"
  grep -q -E -x -- "$pattern" "$work/err" || fail "$what: said \"$(head -c 300 "$work/err")\", not /$pattern/"
  [ -z "$(ls -A "$work/run")" ] || fail "$what: made $(ls -A "$work/run")"
  rm -rf "$work/run"
}

check 2 'fuzz: --seconds 0: at least 1' "$root/scripts/fuzz" script --seconds 0
check 2 'fuzz: --jobs 0: at least 1' "$root/scripts/fuzz" script --jobs 0
check 2 'fuzz: --seconds 1s: not a whole number' "$root/scripts/fuzz" script --seconds 1s
check 2 'update-references: --bogus: no such option \(scripts/update-references --help\)' \
  "$checkout/scripts/update-references" --bogus
check 1 'update-references: ctest failed \(status [0-9]+\): a test failed, or no test matches "NoTestIsNamedSo"' \
  "$checkout/scripts/update-references" NoTestIsNamedSo
# An empty regex would match every test: refused before ctest runs (a stand-in ctest says if it did).
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "ctest $*" >>"%s"\n' "$work/ctest-ran" >"$work/bin/ctest"
chmod +x "$work/bin/ctest"
PATH="$work/bin:$PATH" check 2 'update-references: CTEST-REGEX is empty \(none runs every test; scripts/update-references --help\)' \
  "$checkout/scripts/update-references" ''
[ ! -e "$work/ctest-ran" ] || fail "update-references '' ran $(cat "$work/ctest-ran")"

# Started as the README says (scripts/NAME, from the checkout) with CDPATH exported and naming
# another project with scripts of the same names (stand-ins that say they ran): each script enters
# its own checkout. Played in a checkout of scripts/fuzz and scripts/test whose scripts/setup is a
# stand-in too, which ends scripts/test (status 3) once it has run.
own="$work/own-checkout" other="$work/other-project"
mkdir -p "$own/scripts" "$own/tests" "$other/scripts" "$other/tests/fuzz"
ln -s "$root/scripts/fuzz" "$root/scripts/test" "$own/scripts/"
ln -s "$root/tests/fuzz" "$own/tests/fuzz"
printf '#!/bin/sh\necho "own setup" >>"%s"\nexit 3\n' "$work/ran" >"$own/scripts/setup"
for script in "$root"/scripts/*; do
  printf '#!/bin/sh\necho "other %s" >>"%s"\n' "${script##*/}" "$work/ran" >"$other/scripts/${script##*/}"
done
chmod +x "$own/scripts/setup" "$other"/scripts/*
: >"$other/tests/fuzz/stand_in.cpp"
targets=$(cd "$root/tests/fuzz" && for f in *.cpp; do echo "${f%.cpp}"; done)
for command in "fuzz --list" test; do
  case $command in
    "fuzz --list") want=0 listed=$targets ;;
    test) want=3 listed="" ;;
  esac
  read -r -a words <<<"$command"
  rm -f "$work/ran"
  (cd "$own" && CDPATH="$other" timeout 120 "scripts/${words[0]}" "${words[@]:1}" >"$work/out" 2>"$work/err" </dev/null)
  status=$?
  what="scripts/$command with CDPATH"
  [ "$status" -eq "$want" ] || fail "$what: status $status, not $want ($(head -c 300 "$work/err"))"
  [ "$(cat "$work/out")" = "$listed" ] || fail "$what: printed \"$(head -c 300 "$work/out")\", not \"$listed\""
  if grep -q '^other ' "$work/ran" 2>/dev/null; then fail "$what: ran the other project's $(grep '^other ' "$work/ran")"; fi
done
grep -q -x 'own setup' "$work/ran" || fail "scripts/test with CDPATH did not run its own scripts/setup"

session="$root/tests/sessions/run-session.sh"
check 2 'run-session: three arguments, not 2 \(--help explains them\)' "$session" "$build" "$work/none.txt"
check 2 "run-session: $work/none.txt: no such file \\(SESSION_FILE, a session of tests/fixtures/sessions/\\)" \
  "$session" "$build" "$work/none.txt" "$work/session"
check 2 "run-session: $work/none: no such folder \\(BUILD_DIR, the build folder\\)" \
  "$session" "$work/none" "$root/tests/fixtures/sessions/wifi.txt" "$work/session"
[ ! -e "$work/session" ] || fail "run-session made its WORK_DIR for a refused command line"
example="$root/tests/sessions/readme-example.sh"
place="$root/tests/commandline/reading_place.sh"
check 2 'readme-example: at least two arguments, not 1 \(--help explains them\)' "$example" "$build"
check 2 "readme-example: $work/none: no such folder \\(BUILD_DIR, the build folder\\)" "$example" "$work/none" "$work/session"
check 2 'reading-place: four arguments, not 0 \(--help explains them\)' "$place"
check 2 'reading-place: four arguments, not 3 \(--help explains them\)' "$place" "$root" "$build" tab
check 2 'reading-place: desk: no such edition \(tab or drawer\)' "$place" "$root" "$build" desk "$work/session"
[ ! -e "$work/session" ] || fail "a script made its WORK_DIR for a refused command line"

# The scripts that empty their work folder empty only one they made: a folder of the user's named
# by mistake is refused and left as it is, and so is a file.
mkdir -p "$work/mine"
printf 'chapter one\n' >"$work/mine/thesis.txt"
printf 'notes\n' >"$work/notes.txt"
owned() {
  [ "$(ls -A "$work/mine")" = thesis.txt ] && [ "$(cat "$work/mine/thesis.txt")" = "chapter one" ] &&
    [ "$(cat "$work/notes.txt")" = notes ]
}
refusal() {
  printf '%s: %s: holds files %s did not make \\(no \\.%s in it\\); it empties its work folder: name a new or an empty one' \
    "$1" "$2" "$1" "$1"
}
check 2 "$(refusal run-session "$work/mine")" "$session" "$build" "$root/tests/fixtures/sessions/wifi.txt" "$work/mine"
check 2 "$(refusal readme-example "$work/mine")" "$example" "$build" "$work/mine"
check 2 "$(refusal cut-drags "$work/mine")" "$root/tests/sessions/cut-drags.sh" "$build" "$work/mine"
check 2 "$(refusal reading-place "$work/mine")" "$place" "$root" "$build" tab "$work/mine"
check 2 "run-session: $work/notes.txt: not a folder \\(the work folder must be a new, an empty or an earlier work folder of run-session\\)" \
  "$session" "$build" "$root/tests/fixtures/sessions/wifi.txt" "$work/notes.txt"
owned || fail "a refused work folder was changed: $(ls -A "$work/mine"), $(cat "$work/notes.txt")"

# Its own folder from an earlier run is taken again, emptied first.
printf '#@ program pelmaro\n#@ launches-before 0\nwait 1\nshot first.png\n' >"$work/short.txt"
mkdir -p "$work/own"
(cd "$work" && timeout 300 "$session" "$build" short.txt own >own.out 2>&1) || fail "run-session on an empty folder: $(tail -c 300 "$work/own.out")"
[ -s "$work/own/first.png" ] && [ -f "$work/own/.run-session" ] || fail "run-session left no picture or no mark: $(ls -A "$work/own")"
: >"$work/own/left-over"
sed -i 's/first.png/second.png/' "$work/short.txt"
(cd "$work" && timeout 300 "$session" "$build" short.txt own >own.out 2>&1) || fail "run-session on its own earlier folder: $(tail -c 300 "$work/own.out")"
[ -s "$work/own/second.png" ] && [ ! -e "$work/own/first.png" ] && [ ! -e "$work/own/left-over" ] ||
  fail "run-session did not empty its earlier folder: $(ls -A "$work/own")"

# Each script works in the folder its work-folder check took, whatever its name: "-" is not the
# previous folder, "--" not $HOME, and a plain name not the folder of that name CDPATH finds.
# run-session plays a session; readme-example and reading_place.sh, given a build folder without
# programs, make what they make before their stand-in, which cannot start, ends the run.
places="$work/places"
printf '#@ program pelmaro\nwait 1\nshot s.png\n' >"$work/launched.txt"
for name in - -- plain; do
  for script in run-session readme-example reading-place; do
    case $script in
      run-session) run=("$session" "$build" "$work/launched.txt") made="home launch-1.png s.png standin.log" want=0 ;;
      readme-example) run=("$example" "$places/nobuild") made="example readme-example.txt run" want=2 ;;
      reading-place) run=("$place" "$root" "$places/nobuild" tab) made="standin.log" want=1 ;;
    esac
    rm -rf "$places" "$work/at"
    mkdir -p "$places/previous" "$places/home" "$places/cdpath/plain" "$places/nobuild" "$work/at"
    (cd "$places/previous" && cd "$work/at" &&
      env OLDPWD="$places/previous" HOME="$places/home" CDPATH="$places/cdpath" timeout 300 "${run[@]}" "$name" \
        >"$work/out" 2>&1 </dev/null)
    status=$?
    what="$script in \"$name\""
    [ "$status" -eq "$want" ] || fail "$what: status $status, not $want ($(tail -c 300 "$work/out"))"
    got=$(find "$work/at/$name" -mindepth 1 -maxdepth 1 ! -name ".$script" -printf '%f\n' | LC_ALL=C sort | tr '\n' ' ')
    [ "$got" = "$made " ] || fail "$what: made \"$got\" in it, not \"$made\" ($(tail -c 300 "$work/out"))"
    for stray in previous home cdpath/plain; do
      for file in $made ".$script"; do
        [ ! -e "$places/$stray/$file" ] || fail "$what: wrote $file into the $stray folder"
      done
    done
  done
done

# The build folder is taken as named too: "-" is not the previous folder, "--" not $HOME. Each of
# the three holds a stand-in server that notes it ran and ends, which ends the run (run-session
# and readme-example with status 2, reading_place.sh and cut-drags.sh, whose rows all fail, with 1).
standin_build() {
  mkdir -p "$1/tests/servers"
  printf '#!/bin/sh\n: >"$(dirname "$0")/ran"\nexit 1\n' >"$1/tests/servers/pelmaro-standin"
  chmod +x "$1/tests/servers/pelmaro-standin"
}
for name in - --; do
  for script in run-session readme-example reading-place cut-drags; do
    case $script in
      run-session) run=("$session" "$name" "$work/launched.txt" run) want=2 ;;
      readme-example) run=("$example" "$name" run) want=2 ;;
      reading-place) run=("$place" "$root" "$name" tab run) want=1 ;;
      cut-drags) run=("$root/tests/sessions/cut-drags.sh" "$name" run) want=1 ;;
    esac
    rm -rf "$places" "$work/at"
    for folder in "$places/previous" "$places/home" "$work/at/$name"; do standin_build "$folder"; done
    (cd "$places/previous" && cd "$work/at" &&
      env OLDPWD="$places/previous" HOME="$places/home" timeout 300 "${run[@]}" >"$work/out" 2>&1 </dev/null)
    status=$?
    what="$script with the build folder \"$name\""
    [ "$status" -eq "$want" ] || fail "$what: status $status, not $want ($(tail -c 300 "$work/out"))"
    [ -e "$work/at/$name/tests/servers/ran" ] || fail "$what: its stand-in did not run ($(tail -c 300 "$work/out"))"
    for stray in previous home; do
      [ ! -e "$places/$stray/tests/servers/ran" ] || fail "$what: took the $stray folder for it"
    done
  done
done
# A session file in a folder named "-" is played.
rm -rf "$work/at"
mkdir -p "$work/at/-"
cp "$work/launched.txt" "$work/at/-/"
(cd "$work/at" && timeout 300 "$session" "$build" -/launched.txt run >"$work/out" 2>&1 </dev/null) ||
  fail "run-session with the session file -/launched.txt: $(tail -c 300 "$work/out")"
[ -s "$work/at/run/s.png" ] || fail "run-session with the session file -/launched.txt wrote no picture"

finish

#!/usr/bin/env bash
# Every way a run ends keeps the reading place: a run reads some pages (the tab edition three,
# the drawer edition eighteen, past the text book's first block) and ends, and the next start
# shows that percent on the shelf and reopens the book on that page (the drawer edition twice,
# each reopening writing the place anew); every other way reopens the book at that place and
# must write it again, with its percent, as it ends.
#
#   reading_place.sh SOURCE_DIR BUILD_DIR tab|drawer WORK_DIR
#
# tab: pelmaro and the first starter book of the stand-in's catalogue; drawer: pelmaro-uidemo
# --scene drawer and a text book in Documents. WORK_DIR is new, empty or its own from an earlier
# run (marked by its file .reading-place), and is emptied first; a folder holding anything else
# is refused and left as it is.
#
# The ways, headless: the end of the --input script (the run that reads the pages), and SIGINT,
# SIGTERM and SIGHUP amid its last wait (the run then ends by that signal, status 128+N, at
# once); tab only: SIGTERM while the book's chapters are being cached (at once; the next start
# offers to go on caching, and does). Drawer only, in a window (SDL's offscreen driver): the
# window's close (SIGTERM, which SDL turns into it; status 0), SIGHUP, and the end of
# --run-seconds; and two SIGINTs 0.02 s apart while the book opens (on Xvfb where there is one),
# repeated: a run that ends with status 0 has written the place. Drawer only, too: a text book
# with thousands of blank lines in its middle, paged back from its end to its first page, keeps
# that page.
#
# The page is told by the position record: the next start reopens the book and goes to the
# background, which writes down the page it shows. (Reopened, a text book's footer works its
# percent out anew from the part of the book read in, which may differ a little from the one
# shown when the page was turned to; the tab edition's footer is checked as well.)
#
# The pages are read on a still clock (headless_paced off), where every tap meets what the ones
# before it left, however busy the machine; so are the next starts that check. Every other way
# starts from the home of that run with the book's percent set to 0 in the library and among the
# recently read books, and reopens the book: the tab edition from the shelf's header (the
# stand-in then has no splash ad to show over it), the drawer edition handed the book. The end
# must write the record anew and the percent shown. The signal follows what the run tells once
# the book is open: the picture its script writes after the book shows its percent, or the
# drawer scene's line "handed-over-book: open at P %".
#
# A headless run's signal must find it in its last wait, which the virtual clock would otherwise
# pass in no time: those runs are paced, and the stand-in trickles the ad network's answers
# (asked for when a book opens), so that the waits after them take their real time. Before the
# signal they only tap what needs no server: the settle after a tap waits for the workers.
set -u
# Folders are taken as named, relative to the folder it is started in, never found in CDPATH.
unset CDPATH
usage_line="usage: tests/commandline/reading_place.sh SOURCE_DIR BUILD_DIR tab|drawer WORK_DIR"
for arg in "$@"; do
  case "$arg" in
    -h|--help)
      cat <<USAGE
$usage_line

Checks that every way a run ends keeps the reading place, in one edition: each run reads or
reopens a book and ends, and the next start must show and reopen the place it left.

  SOURCE_DIR    the checkout (its tests/fixtures)
  BUILD_DIR     the build folder (build): its pelmaro, pelmaro-uidemo and pelmaro-standin
  tab           pelmaro and the first starter book of the stand-in's catalogue
  drawer        pelmaro-uidemo --scene drawer and a text book in Documents
  WORK_DIR      a folder it works in: the homes, the logs and pictures of the runs; a new or
                empty folder, or one an earlier run made (marked by its file .reading-place),
                which it empties first; a folder holding anything else is refused and left as
                it is
  -h, --help    this help
USAGE
      exit 0
      ;;
  esac
done
# A fault of the command line: one line saying what is wrong; status 2.
usage() {
  echo "reading-place: $1" >&2
  exit 2
}
[ $# -eq 4 ] || usage "four arguments, not $# (--help explains them)"
[ -d "$1" ] || usage "$1: no such folder (SOURCE_DIR, the checkout)"
[ -d "$2" ] || usage "$2: no such folder (BUILD_DIR, the build folder)"
case "$3" in tab | drawer) ;; *) usage "$3: no such edition (tab or drawer)" ;; esac
[ -n "$4" ] || usage "WORK_DIR is empty"
# shellcheck source=../support/work_folder.sh
source "$(dirname -- "$0")/../support/work_folder.sh"
# The checkout and the build folder are taken as named: "-" and "--" are folders too.
as_named root "$1"
root=$(cd "$root" && pwd)
as_named build "$2"
build=$(cd "$build" && pwd)
edition=$3
work=$4
# shellcheck source=../support/standin_address.sh
source "$root/tests/support/standin_address.sh"
# shellcheck source=check_support.sh
source "$(dirname -- "$0")/check_support.sh"

take_work_folder "$work" reading-place || exit 2
cd -- "$work_folder" || exit 1
standin=""
program=""
xvfb=""
trap '[ -n "$program" ] && kill -KILL "$program" 2>/dev/null; [ -n "$standin" ] && kill "$standin" 2>/dev/null;
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; wait 2>/dev/null' EXIT
"$build/tests/servers/pelmaro-standin" --port 0 --catalogue "$root/tests/fixtures/standin" >standin.log 2>&1 &
standin=$!
base=$(standin_address standin.log "$standin") || { echo "FAIL: the stand-in did not start: $(cat standin.log)"; exit 1; }
# shellcheck source=/dev/null
source "$root/scripts/standin-env" "$base"
export PELMARO_HEADLESS_PACED=0

knob() {
  curl -sS --max-time 30 -X POST --data-binary "$1" "$base/_standin/knobs" | grep -q '"ok"' || fail "the stand-in refused the knob $1"
}
trickle_ads() { knob '{"path": "/adnet/*", "chunkSize": 1, "chunkDelay": 1}'; }
plain_ads() { knob '{"path": "/adnet/*"}'; }

# Waits (at most three minutes, a hang check) until FILE exists, while the program runs.
wait_for_file() {
  local started=$SECONDS
  while [ $((SECONDS - started)) -lt 180 ]; do
    [ -e "$1" ] && return 0
    kill -0 "$program" 2>/dev/null || break
    sleep 0.05
  done
  [ -e "$1" ]
}

# Waits (at most three minutes) until a line of FILE matches PATTERN, while the program runs.
wait_for_line() {
  local started=$SECONDS
  while [ $((SECONDS - started)) -lt 180 ]; do
    grep -q -- "$2" "$1" 2>/dev/null && return 0
    kill -0 "$program" 2>/dev/null || break
    sleep 0.05
  done
  # The line may have come just before the end was noticed.
  grep -q -- "$2" "$1" 2>/dev/null
}

# end_of [SECONDS]: waits for the program: its status in $status, the whole seconds it took in
# $took. One still there after SECONDS (60) is killed.
end_of() {
  local started=$SECONDS
  while [ $((SECONDS - started)) -lt "${1:-60}" ]; do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$program" 2>/dev/null
  wait "$program" 2>/dev/null
  status=$?
  took=$((SECONDS - started))
  program=""
}

case "$edition" in
  tab)
    run=("$build/app/pelmaro")
    record="Library/Application Support/ReadCore/OnlineReadCore/vq_1001_readenv.json"
    book='"bookId":"vq_1001"'
    percent=0.72
    # Past the first two launches (the welcome pages, then the splash ad's first showing): each
    # start opens with the splash ad, closed by its button.
    mkdir -p prepared
    for i in 1 2; do "$build/app/pelmaro" --home prepared --screenshot "launch-$i.png" >/dev/null 2>&1; done
    cat >read.txt <<'EOF'
wait 2
tap 296 153
wait 1
# the first starter book, through its source picker; the first read's tutorial
tap 65 290
wait 2
tap 187 95
wait 2
tap 347 28
wait 1
tap 340 400
wait 0.5
tap 340 400
wait 0.5
tap 340 400
wait 0.5
expect "0.72 %"
shot paged.png
EOF
    cat >check.txt <<'EOF'
wait 2
tap 296 153
wait 1
expect 已读0.72%
# 继续阅读
tap 317 181
wait 3
shot reopened.png
expect "0.72 %"
background
EOF
    # Reopened from the shelf's header, with no splash ad over it (the stand-in has none to
    # show then); the tap's settle waits for the worker that opens the book.
    cat >reopen.txt <<'EOF'
# 继续阅读
tap 317 181
wait 3
expect "0.72 %"
shot open.png
EOF
    ;;
  drawer)
    run=("$build/tools/pelmaro-uidemo" --scene drawer)
    record="Library/Application Support/ReadCore/孙子兵法.txt_readenv.json"
    book='"bookName":"孙子兵法"'
    # Eighteen pages in: past the book's first block, where the saved line lies in the middle
    # block of the reader's window.
    percent=71.44
    mkdir -p prepared/Documents
    cp "$root/tests/fixtures/text/sunzi-bingfa-simplified-utf-8.txt" prepared/Documents/孙子兵法.txt
    "$build/app/pelmaro" --home prepared --screenshot launch-1.png >/dev/null 2>&1
    {
      printf 'wait 1.5\n# the text book, the fourth tile of the grid\ntap 72 315\nwait 2\n'
      for _ in $(seq 18); do printf 'tap 340 400\nwait 0.5\n'; done
      # The footer shows the percent of the page as it was turned to; the record, written as
      # the run ends, that of the window then read in.
      printf 'expect "71.65 %%"\nshot paged.png\n'

    } >read.txt
    # The grid's order changes from start to start: the next start is handed the book.
    printf 'wait 1.5\nbackground\n' >check-page.txt
    # Handed the book, which the scene says it has open.
    : >reopen.txt
    ;;
  *)
    echo "usage: reading_place.sh SOURCE_DIR BUILD_DIR tab|drawer WORK_DIR" >&2
    exit 2
    ;;
esac
[ -d prepared/Library ] || { echo "FAIL: the first launches made no data folder"; exit 1; }
{
  cat reopen.txt
  echo "wait 600"
} >reopen-and-wait.txt

# The position record of ROW's home: its page (its section, offset and first words) in
# $record_page, its percent to two places in $record_percent.
read_record() {
  local text
  record_page=none
  record_percent=none
  text=$(cat "$1/home/$record" 2>/dev/null) || return
  record_percent=$(awk -v p="$(printf '%s' "$text" | sed -n 's/.*"percent":\([0-9.]*\).*/\1/p')" 'BEGIN { printf "%.2f", p }')
  record_page=$(printf '%s' "$text" | sed -n 's/.*\("name":"[^"]*"\).*\("offset":[0-9]*\).*\("pos":[0-9]*\).*/\1 \2 \3/p')
}

# After the run of ROW: its record holds the page the pages were read to, with their percent
# (or PERCENT: what the reading screen showed when it reopened the book); the next start shows
# that percent on the shelf and reopens the book on that page.
check_place() {
  local row=$1 script=${2:-check.txt} want=${3:-$percent} s
  read_record "$row"
  [ "$record_page" = "$expected_page" ] ||
    fail "$row: the run ended without writing the page read to: $record_page, not $expected_page"
  [ "$record_percent" = "$want" ] || fail "$row: the record's percent is $record_percent, not $want"
  if [ "$edition" = drawer ]; then
    printf 'wait 1.5\nexpect %s%%\n' "$record_percent" >"$row/$script"
  else
    cp "$script" "$row/$script"
  fi
  (cd "$row" && timeout 120 "${run[@]}" --home home --input "$script" >check.out 2>&1)
  s=$?
  [ "$s" -eq 0 ] || fail "$row: the next start: status $s: $(grep -v -e analytics -e 'Device Token' "$row/check.out" | tail -c 400)"
  if [ "$edition" = drawer ]; then
    # Reopened twice: a place written back a little before the one left shows by the second.
    for again in 1 2; do
      (cd "$row" && PELMARO_DRAWER_HANDOVER=home/Documents/孙子兵法.txt timeout 120 "${run[@]}" --home home \
        --input ../check-page.txt >>check.out 2>&1)
      s=$?
      [ "$s" -eq 0 ] || fail "$row: reopening $again: status $s: $(tail -c 400 "$row/check.out")"
      read_record "$row"
      [ "$record_page" = "$expected_page" ] ||
        fail "$row: reopened $again, the book showed another page: $record_page, not $expected_page"
    done
  else
    read_record "$row"
    [ "$record_page" = "$expected_page" ] || fail "$row: the book reopened on another page: $record_page, not $expected_page"
  fi
}

# The end of the script, on a still clock. Its record is the page every other row must keep.
rm -rf script-end
mkdir -p script-end
cp -a prepared script-end/home
(cd script-end && timeout 120 "${run[@]}" --home home --input ../read.txt >run.out 2>&1)
s=$?
[ "$s" -eq 0 ] || fail "script-end: the reading run failed: status $s: $(tail -c 400 script-end/run.out)"
read_record script-end
expected_page=$record_page
case "$expected_page" in
  *'"offset":'*) ;;
  *) echo "FAIL: the end of the script wrote no position record: $expected_page"; exit 1 ;;
esac
check_place script-end

# A row's home: the home the pages were read in (and the check reopened them in), the book's
# percent set to 0 in the library and among the recently read books; the inode of its position
# record in $record_inode (a record written anew has another: it is written to a temporary file
# and renamed into place).
reopen_row() {
  local file
  rm -rf "$1"
  mkdir -p "$1"
  cp -a script-end/home "$1/home"
  for file in bookrecord.json latestReadrecord.json; do
    file="$1/home/Library/Application Support/ReadCore/$file"
    sed -i "s/\\($book[^}]*\"progress\":\\)[0-9.]*/\\10/" "$file"
    grep -q "$book[^}]*\"progress\":0[,}]" "$file" || fail "$1: the book's percent was not set to 0 in $file"
  done
  record_inode=$(stat -c %i "$1/home/$record")
}

# Starts the headless run of ROW that reopens the book (paced, the ads trickled) in the
# background, its pid in $program, with the other arguments; true once the book is open at its
# place: the tab edition's script has written open.png, the drawer scene has said so.
reopen_run() {
  local row=$1
  shift
  trickle_ads
  if [ "$edition" = tab ]; then
    knob '{"path": "/api/generalize", "status": 404}'
    (cd "$row" && PELMARO_HEADLESS_PACED=1 exec "${run[@]}" --home home "$@" >run.out 2>&1) &
    program=$!
    wait_for_file "$row/open.png"
  else
    (cd "$row" && PELMARO_HEADLESS_PACED=1 PELMARO_DRAWER_HANDOVER=home/Documents/孙子兵法.txt \
      exec "${run[@]}" --home home "$@" >run.out 2>&1) &
    program=$!
    wait_for_line "$row/run.out" '^handed-over-book: open at [0-9.]* %$'
  fi
}

# The percent ROW's reading screen showed once the book was open.
opened_percent() {
  if [ "$edition" = tab ]; then
    echo "$percent"
  else
    sed -n 's/^handed-over-book: open at \([0-9.]*\) %$/\1/p' "$1/run.out" | head -n1
  fi
}

# After ROW's run: its end wrote the position record anew; the stand-in answers as before.
after_reopen_run() {
  [ "$(stat -c %i "$1/home/$record" 2>/dev/null)" != "$record_inode" ] ||
    fail "$1: the run's end did not write the position record"
  plain_ads
  [ "$edition" = tab ] && knob '{"path": "/api/generalize"}'
}

# A signal amid the last wait: the run ends by it, at once (the leaving step may take seconds of
# real time on a busy machine; the wait would take minutes). The runs are started in a subshell
# that execs the program: bash starts a plain background command with SIGINT ignored.
for signal in INT TERM HUP; do
  row=sig$signal
  reopen_row "$row"
  if reopen_run "$row" --input ../reopen-and-wait.txt; then
    kill -s "$signal" "$program"
    end_of 2>/dev/null
    want=$((128 + $(kill -l "$signal")))
    [ "$status" -eq "$want" ] || fail "$row: status $status, not $want: $(tail -c 400 "$row/run.out")"
    [ "$took" -le 30 ] || fail "$row: the run took $took s to end after SIG$signal"
    after_reopen_run "$row"
    check_place "$row" check.txt "$(opened_percent "$row")"
  else
    end_of
    fail "$row: the run never opened the book: status $status: $(tail -c 400 "$row/run.out")"
    after_reopen_run "$row"
  fi
done

if [ "$edition" = tab ]; then
  # SIGTERM while the book's chapters are being cached (each slowed to seconds): at once; the job
  # is kept, and the next start asks whether to go on and, told to, caches the rest of the book.
  row=caching
  reopen_row "$row"
  {
    cat reopen.txt
    cat <<'EOF'
# the menu, 缓存, 缓存全本
tap 187 333
wait 1
tap 146.6 638
wait 1
expect 缓存全本
tap 187 505
wait 0.3
shot caching.png
wait 600
EOF
  } >cache-and-wait.txt
  # The start first asks whether to go on caching; then the check of every other row.
  {
    cat <<'EOF'
wait 2
expect 有书籍在缓存队列里需要缓存
# 确定: the job goes on, to the end of the book
tap 255 381
wait 5
expect 已经缓存完了
tap 187 373
EOF
    cat check.txt
  } >check-caching.txt
  jobs="$row/home/Library/Application Support/OnlineSwaping/swaprecord.json"
  # Each chapter takes seconds to come (the reopened book asks for none before the caching):
  # however loaded the machine, the book is not cached whole before the signal, and the end
  # does not wait for the chapters under way.
  knob '{"path": "/t/parser*", "delay": 3}'
  if reopen_run "$row" --input ../cache-and-wait.txt && wait_for_file "$row/caching.png"; then
    kill -s TERM "$program"
    end_of 2>/dev/null
    [ "$status" -eq 143 ] || fail "$row: status $status, not 143: $(tail -c 400 "$row/run.out")"
    [ "$took" -le 30 ] || fail "$row: the run took $took s to end after SIGTERM while caching"
    grep -q '"swapStatus":1' "$jobs" || fail "$row: the caching job was not kept to go on with: $(cat "$jobs")"
    knob '{"path": "/t/parser*"}'
    after_reopen_run "$row"
    check_place "$row" check-caching.txt
  else
    end_of
    fail "$row: the run never started caching: status $status: $(tail -c 400 "$row/run.out")"
    knob '{"path": "/t/parser*"}'
    after_reopen_run "$row"
  fi
fi

if [ "$edition" = drawer ]; then
  # A text book whose middle holds 9,001 empty lines (a careless conversion), handed over: with the
  # progress slider at its end, 30 turns back reach the book's first page, however the blocks of
  # the file fall on the blank lines; the end of the run writes that page, which the next start
  # reopens.
  row=blank-lines
  rm -rf "$row"
  mkdir -p "$row"
  cp -a prepared "$row/home"
  python3 - "$root/tests/fixtures/text/sunzi-bingfa-simplified-utf-8.txt" "$row/home/Documents/空行.txt" <<'PY'
import sys
text = open(sys.argv[1], encoding="utf-8").read()
han = "".join(c for c in text[text.index("始计"):] if not c.isspace())
open(sys.argv[2], "w", encoding="utf-8").write(han[:2500] + "\n" * 9001 + han[2500:5000])
PY
  {
    printf 'wait 2\n# the reading tutorial closed; the menu, its slider to the end, the menu closed\n'
    printf 'tap 347 28\nwait 1\ntap 187 333\nwait 1\ndrag 32 597 372 597 0.5\nwait 2\ntap 187 300\nwait 1\n'
    printf 'expect-not "0.00 %%"\n'
    for _ in $(seq 30); do printf 'tap 35 400\nwait 0.5\n'; done
    printf 'expect "0.00 %%"\n'
  } >"$row/back.txt"
  printf 'wait 1.5\nexpect "0.00 %%"\nbackground\n' >"$row/reopen.txt"
  blank_record="$row/home/Library/Application Support/ReadCore/空行.txt_readenv.json"
  for script in back.txt reopen.txt; do
    (cd "$row" && PELMARO_DRAWER_HANDOVER=home/Documents/空行.txt timeout 120 "${run[@]}" --home home --input "$script" \
      >>run.out 2>&1)
    s=$?
    [ "$s" -eq 0 ] || fail "$row: $script: status $s: $(tail -c 400 "$row/run.out")"
    text=$(cat "$blank_record" 2>/dev/null)
    case "$text" in
      *'"name":"始计第一孙子曰'*'"offset":0,"percent":0.0,"pos":0,'*) ;;
      *) fail "$row: after $script the record is not the first page shown: $text" ;;
    esac
  done
  opened=$(grep '^handed-over-book: ' "$row/run.out" | tail -n1)
  [ "$opened" = "handed-over-book: open at 0.00 %" ] || fail "$row: the book reopened elsewhere: $opened"

  # In a window, handed the book: once the scene says the book is open, an end of the run writes
  # the place and the percent shown into the library, where it was set to 0. On a busy machine
  # the end of --run-seconds may come before the book is open: the run is made longer.
  export SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
  for way in close HUP run-seconds; do
    row=window-$way
    seconds=20
    opened=""
    while [ -z "$opened" ]; do
      reopen_row "$row"
      extra=()
      [ "$way" = run-seconds ] && extra=(--run-seconds "$seconds")
      (cd "$row" && PELMARO_DRAWER_HANDOVER=home/Documents/孙子兵法.txt exec "${run[@]}" --home home "${extra[@]}" \
        >run.out 2>&1) &
      program=$!
      if wait_for_line "$row/run.out" '^handed-over-book: open at [0-9.]* %$'; then
        opened=$(opened_percent "$row")
        want=0
        case "$way" in
          close) kill -s TERM "$program" ;;
          HUP) kill -s HUP "$program" && want=129 ;;
        esac
        end_of $((seconds + 60)) 2>/dev/null
        [ "$status" -eq "$want" ] || fail "$row: status $status, not $want: $(tail -c 400 "$row/run.out")"
      else
        end_of
        if [ "$way" = run-seconds ] && [ "$status" -eq 0 ] && [ "$seconds" -lt 160 ]; then
          seconds=$((seconds * 2))
          continue
        fi
        fail "$row: the window run never opened the book: status $status: $(tail -c 400 "$row/run.out")"
        break
      fi
    done
    if [ -n "$opened" ]; then
      [ "$(stat -c %i "$row/home/$record" 2>/dev/null)" != "$record_inode" ] ||
        fail "$row: the run's end did not write the position record"
      check_place "$row" check.txt "$opened"
    fi
  done

  # Two SIGINTs 0.02 s apart as soon as the scene says the reading screen is shown (read from a
  # pipe, at once), while the book still opens on a worker: the end may begin before the book is
  # open. A run that ends with status 0 has written the place; one the second signal stops
  # before that ends with 130. Where the end falls varies from run to run: repeated, on Xvfb where
  # there is one (SDL's offscreen driver otherwise).
  window=(env)
  if command -v Xvfb >/dev/null; then
    Xvfb -displayfd 5 -nolisten tcp 5>xvfb.display 2>xvfb.log &
    xvfb=$!
    for ((i = 0; i < 100 && ! -s xvfb.display; i++)); do sleep 0.1; done
    [ -s xvfb.display ] && window=(env -u SDL_VIDEODRIVER DISPLAY=":$(cat xvfb.display)")
  fi
  for try in 1 2 3 4 5 6 7 8; do
    row=window-pair-$try
    reopen_row "$row"
    mkfifo "$row/stdout"
    (cd "$row" && PELMARO_DRAWER_HANDOVER=home/Documents/孙子兵法.txt exec "${window[@]}" "${run[@]}" --home home \
      >stdout 2>run.out) &
    program=$!
    exec {out}<"$row/stdout"
    shown=""
    while IFS= read -r -t 180 -u "$out" line; do
      [ "$line" = "handed-over-book: opening" ] && shown=yes && break
    done
    if [ -n "$shown" ]; then
      kill -s INT "$program"
      sleep 0.02
      kill -s INT "$program" 2>/dev/null
    fi
    cat <&"$out" >/dev/null &
    drain=$!
    exec {out}<&-
    end_of 2>/dev/null
    wait "$drain"
    if [ -z "$shown" ]; then
      fail "$row: the window run never showed the reading screen: status $status: $(tail -c 400 "$row/run.out")"
    elif [ "$status" -eq 0 ]; then
      [ "$(stat -c %i "$row/home/$record" 2>/dev/null)" != "$record_inode" ] ||
        fail "$row: status 0, yet the run's end did not write the position record"
    elif [ "$status" -ne 130 ]; then
      fail "$row: status $status, not 0 or 130: $(tail -c 400 "$row/run.out")"
    fi
  done
fi

finish

#!/usr/bin/env bash
# The end under traffic: the Wi-Fi transfer page in a window (SDL's dummy driver), its server
# fed without pause by a peer on the loopback that shows the page's code and then, with the
# cookie it got, uploads books one after another (one row) or deletes the library's books one
# after another (the other). SIGTERM, the window's close, comes amid the traffic: the run ends
# soon after (status 0) whatever the peer goes on sending, taking nothing new once its end
# began, and nothing acknowledged is lost, nothing refused is done: after the next start the library holds every book whose upload was
# answered "YES" and no file whose upload was refused; a book whose deletion was answered "YES"
# is gone from the folder and the library, one whose deletion was refused is in both.
#
#   end_under_traffic.sh BUILD_DIR WORK_DIR
set -u
# Folders are taken as named, relative to the folder it is started in, never found in CDPATH.
unset CDPATH
build=$(cd "$1" && pwd) || exit 1
work=$2
# shellcheck source=check_support.sh
source "$(dirname "$0")/check_support.sh"

# Generous: the end is a matter of a few seconds (the leaving sequence gives up after 5); this
# only tells an end from one that waits for the peer.
end_bound=15

rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
program=""
peer=""
trap '[ -n "$peer" ] && kill "$peer" 2>/dev/null; [ -n "$program" ] && kill -KILL "$program" 2>/dev/null; wait 2>/dev/null' EXIT
export SDL_VIDEODRIVER=dummy PELMARO_WIFI_TRANSFER_PORT=0 PELMARO_WIFI_INTERFACE=lo

# The text of a book the library shows (more than 1000 bytes).
filler=$(head -c 1500 /dev/zero | tr '\0' 'x')

# The data folder after its first start (past the first launch's pages), with COUNT books
# "del-NNNNN.txt" in the library.
prepare() {
  local count=$1 i name
  mkdir -p prepared/Documents
  for ((i = 0; i < count; i++)); do
    printf -v name 'del-%05d.txt' "$i"
    printf 'chapter %s\n%s\n' "$i" "$filler" >"prepared/Documents/$name"
  done
  "$build/app/pelmaro" --home prepared --screenshot launch.png >launch.out 2>&1 ||
    fail "the first start failed: $(tail -c 400 launch.out)"
}

# One exchange on a connection of its own (bash's /dev/tcp: no process per request, so that the
# peer keeps the server as busy as a browser would): the request's text sent, the answer's status
# in $answer_status ("000": no answer), its headers in $answer_headers, its body in $answer_body.
exchange() {
  local line
  answer_status=000 answer_headers="" answer_body=""
  { exec 3<>"/dev/tcp/127.0.0.1/$port"; } 2>/dev/null || return 0
  printf '%s' "$1" >&3 2>/dev/null
  if IFS= read -r -t 30 line <&3 2>/dev/null; then
    answer_status=${line:9:3}
    while IFS= read -r -t 30 line <&3 2>/dev/null && [ "$line" != $'\r' ]; do answer_headers+=$line$'\n'; done
    while IFS= read -r -t 30 line <&3 2>/dev/null || [ -n "$line" ]; do answer_body+=$line; done
  fi
  exec 3<&-
}

# One request after another without pause, until the server is gone: each is a line
# "STATUS NAME SECONDS" (when it was answered) in $row/peer.log. ACTION is upload or delete. The peer shows the code once and
# sends the cookie it got from then on, as the page's script does.
run_peer() {
  local row=$1 action=$2 address=$3 n=0 name request cookie gone=0 content part
  local code=${address##*k=}
  port=${address#http://127.0.0.1:}
  port=${port%%/*}
  local head="Host: 127.0.0.1:$port"$'\r\n'"Connection: close"$'\r\n'
  exchange "GET /files?k=$code HTTP/1.1"$'\r\n'"$head"$'\r\n'
  cookie=$(printf '%s' "$answer_headers" | sed -n 's/^Set-Cookie: \(pelmaro_transfer=[0-9a-f]*\).*/\1/p')
  [ -n "$cookie" ] || { echo "no cookie: $answer_status" >>"$row/peer.log"; return; }
  head+="Cookie: $cookie"$'\r\n'
  content="chapter 1 $filler"
  while [ "$gone" -lt 3 ]; do
    if [ "$action" = upload ]; then
      printf -v name 'up-%05d.txt' "$n"
      part="--B0undary"$'\r\n'"Content-Disposition: form-data; name=\"file\"; filename=\"$name\""$'\r\n'
      part+="Content-Type: text/plain"$'\r\n\r\n'"$content"$'\r\n'"--B0undary--"$'\r\n'
      request="POST /files HTTP/1.1"$'\r\n'"$head""Content-Type: multipart/form-data; boundary=B0undary"$'\r\n'
      request+="Content-Length: ${#part}"$'\r\n\r\n'"$part"
    else
      printf -v name 'del-%05d.txt' "$n"
      request="POST /files/$name HTTP/1.1"$'\r\n'"$head""Content-Length: 0"$'\r\n\r\n'
    fi
    exchange "$request"
    # An answer cut short (the server stopped while it was being sent) tells nothing.
    [ "$answer_status" = 200 ] && [ "$answer_body" != YES ] && answer_status=cut
    echo "$answer_status $name ${EPOCHREALTIME/,/.}" >>"$row/peer.log"
    # The server is gone once connections are refused.
    if [ "$answer_status" = 000 ]; then gone=$((gone + 1)); else gone=0; fi
    n=$((n + 1))
  done
}

# Waits (at most two minutes) until the peer had COUNT requests answered "YES".
wait_for_answers() {
  local row=$1 count=$2 i answered
  for i in $(seq 1200); do
    answered=$(grep -c '^200 ' "$row/peer.log" 2>/dev/null)
    [ "${answered:-0}" -ge "$count" ] && return 0
    kill -0 "$program" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# The book names of ROW's library after its next start (the drawer edition's, headless), one a
# line.
next_start_library() {
  local row=$1
  (cd "$row" && timeout 120 "$build/tools/pelmaro-uidemo" --scene drawer --home home --screenshot next.png \
    >next.out 2>&1) ||
    fail "$row: the next start failed: $(tail -c 400 "$row/next.out")"
  timeout 120 "$build/tools/pelmaro-library" --home "$row/home" 2>"$row/library.err" |
    awk -F '\t' 'NF >= 4 { print $3 }' >"$row/library.txt"
}

# The page's run with the peer at it; SIGTERM once the peer had 100 answers; the run's status in
# $status, the whole seconds from the signal to its end in $took.
traffic_row() {
  local row=$1 action=$2 address i
  rm -rf "$row"
  mkdir -p "$row"
  cp -a prepared "$row/home"
  (cd "$row" && exec "$build/tools/pelmaro-uidemo" --scene wifi --home home >run.out 2>&1) &
  program=$!
  address=$(announced_address wifi-transfer-address "$row/run.out" "$program" 1200)
  if [ -z "$address" ]; then
    fail "$row: the page showed no address: $(tail -c 400 "$row/run.out")"
    kill -KILL "$program" 2>/dev/null
    wait "$program" 2>/dev/null
    program=""
    return 1
  fi
  run_peer "$row" "$action" "$address" &
  peer=$!
  wait_for_answers "$row" 100 || fail "$row: the peer had no 100 answers: $(tail -n 3 "$row/peer.log" 2>/dev/null)"
  signalled=${EPOCHREALTIME/,/.}
  kill -s TERM "$program"
  local started=$SECONDS
  for i in $(seq 1200); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  took=$((SECONDS - started))
  kill -KILL "$program" 2>/dev/null
  wait "$program" 2>/dev/null
  status=$?
  program=""
  wait "$peer" 2>/dev/null
  peer=""
  [ "$status" -eq 0 ] || fail "$row: status $status, not 0: $(tail -c 400 "$row/run.out")"
  [ "$took" -le "$end_bound" ] || fail "$row: the run took $took s to end after SIGTERM under traffic"
  # The window notices its close within a turn of its loop; from the end's start on nothing new is
  # taken. (Generous: a turn is a twentieth of a second and the task running then.)
  local late
  late=$(awk -v s="$signalled" '$1 == 200 && $3 > s + 5' "$row/peer.log" | wc -l)
  [ "$late" -eq 0 ] || fail "$row: $late requests were answered YES more than 5 s after SIGTERM"
  echo "$row: ended $took s after SIGTERM; the peer's answers: $(cut -d' ' -f1 "$row/peer.log" | sort | uniq -c | tr -s ' \n' ' ')"
  return 0
}

prepare 1000

# Uploads without pause.
if traffic_row uploads upload; then
  next_start_library uploads
  docs=uploads/home/Documents
  while read -r status name _; do
    case "$status" in
      200)
        grep -qx "${name%.txt}" uploads/library.txt || fail "uploads: $name was answered YES and is not in the library"
        ;;
      000 | cut) ;; # no answer: either
      *) [ -e "$docs/$name" ] && fail "uploads: $name was answered $status and is in the folder" ;;
    esac
  done <uploads/peer.log
  ls -a "$docs" | grep -q '^\.upload-' && fail "uploads: a part of an upload was left in the folder"
fi

# Deletions without pause.
if traffic_row deletions delete; then
  next_start_library deletions
  docs=deletions/home/Documents
  while read -r status name _; do
    case "$status" in
      200)
        [ -e "$docs/$name" ] && fail "deletions: $name was answered YES and is in the folder"
        grep -qx "${name%.txt}" deletions/library.txt && fail "deletions: $name was answered YES and is in the library"
        ;;
      000 | cut) ;; # no answer: either
      *)
        [ -e "$docs/$name" ] || fail "deletions: $name was answered $status and its file is gone"
        grep -qx "${name%.txt}" deletions/library.txt || fail "deletions: $name was answered $status and left the library"
        ;;
    esac
  done <deletions/peer.log
  # A book is in the library exactly when its file is in the folder.
  diff <(ls "$docs" | sed -n 's/^\(del-[0-9]*\)\.txt$/\1/p' | sort) <(grep '^del-' deletions/library.txt | sort) >/dev/null ||
    fail "deletions: the library and the folder disagree"
fi

finish

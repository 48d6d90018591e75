#!/bin/bash
# The Wi-Fi scenes of pelmaro-uidemo say where their server listens as their screens do:
#   address_checks.sh BUILD_DIR
# - headless (--screenshot with a script that starts at once, no wait), the font upload panel
#   has slid in and started its server before the script runs and the picture is taken: its
#   address line is printed first, and the screen shows that address; on a fresh home, where the
#   shelf under the page presents its welcome tutorial, no presentation is refused;
# - without a network interface with an address the page and the panel ask for one, and the
#   scenes print that there is no address (not the loopback's, where the page's server listens);
# - on a port another program holds, the page and the panel say their server did not start, and
#   both scenes alike show it (the script played, the picture written), say why in a line on
#   stderr and end with status 1.
# Against a stand-in of its own, as the sessions run.
set -u
# Folders are taken as named, relative to the folder it is started in, never found in CDPATH.
unset CDPATH
build=$1
root="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=../../tests/support/standin_address.sh
source "$root/tests/support/standin_address.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/pelmaro-uidemo-address.XXXXXX")
standin=""
trap '[ -n "$standin" ] && kill "$standin" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

: >"$work/standin.log"
"$build/tests/servers/pelmaro-standin" --port 0 --catalogue "$root/tests/fixtures/standin" >"$work/standin.log" 2>&1 &
standin=$!
base=$(standin_address "$work/standin.log" "$standin") || fail "the stand-in did not start: $(cat "$work/standin.log")"
# shellcheck source=/dev/null
source "$root/scripts/standin-env" "$base"
export PELMARO_WIFI_TRANSFER_PORT=0

# scene | interface | its first line on standard output | texts the screen shows (split at ";")
cases=(
  "font-upload|lo|font-upload-address: http://127\\.0\\.0\\.1:[1-9][0-9]*/\\?k=[0-9]{6}|WiFi服务已开启;http://127.0.0.1:;访问码"
  "font-upload|no-such-interface0|font-upload-address: none \\(no network interface with an address; the panel says \"请链接Wi-Fi\" and runs no server\\)|请链接Wi-Fi"
  "wifi|lo|wifi-transfer-address: http://127\\.0\\.0\\.1:[1-9][0-9]*/\\?k=[0-9]{6}|127.0.0.1:"
  "wifi|no-such-interface0|wifi-transfer-address: none \\(no network interface with an address; the page says \"请连接WiFi\"; its server listens on 127\\.0\\.0\\.1:[1-9][0-9]*\\)|请连接WiFi"
)
for case in "${cases[@]}"; do
  IFS='|' read -r scene interface first texts <<<"$case"
  IFS=';' read -r -a shown <<<"$texts"
  what="$scene on $interface"
  rm -rf "$work/home" "$work/picture.png"
  printf 'expect %s\n' "${shown[@]}" >"$work/script.txt"
  PELMARO_WIFI_INTERFACE="$interface" "$build/tools/pelmaro-uidemo" --scene "$scene" --home "$work/home" \
    --input "$work/script.txt" --screenshot "$work/picture.png" >"$work/out" 2>"$work/err" ||
    fail "$what: status $?: $(grep -v "^pelmaro-uidemo: " "$work/err")"
  sed -n 1p "$work/out" | grep -q -x -E -e "$first" ||
    fail "$what: the first line is not the address: $(cat "$work/out")"
  [ "$(sed -n 2p "$work/out")" = "$work/picture.png" ] || fail "$what: no picture after the address: $(cat "$work/out")"
  [ "$(wc -l <"$work/out")" -eq 2 ] || fail "$what: more lines: $(cat "$work/out")"
  [ -s "$work/picture.png" ] || fail "$what: no picture"
  # On its fresh home the shelf under the page presents its welcome tutorial: the page comes over
  # it, not in its place.
  ! grep -q "presentViewController while the presenter already presents" "$work/err" ||
    fail "$what: a presentation was refused: $(grep "presentViewController" "$work/err")"
done

# The stand-in's port is held. scene | what it says on stderr | texts the screen shows
held=${base##*:}
cases=(
  "font-upload|font-upload scene: the upload server did not start \\(the panel says \"服务没有启动，请关闭后再试\"\\)|服务没有启动，请关闭后再试"
  "wifi|wifi scene: the transfer server did not start \\(the page says \"传书服务没能启动，请稍后重新打开本页\"\\)|传书服务没能启动"
)
for case in "${cases[@]}"; do
  IFS='|' read -r scene said texts <<<"$case"
  IFS=';' read -r -a shown <<<"$texts"
  what="$scene on the held port $held"
  rm -rf "$work/home" "$work/picture.png"
  printf 'expect %s\n' "${shown[@]}" >"$work/script.txt"
  PELMARO_WIFI_INTERFACE=lo PELMARO_WIFI_TRANSFER_PORT=$held "$build/tools/pelmaro-uidemo" --scene "$scene" \
    --home "$work/home" --input "$work/script.txt" --screenshot "$work/picture.png" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] || fail "$what: status $status, not 1: $(cat "$work/err")"
  grep -q -x -E -e "$said" "$work/err" || fail "$what: said $(cat "$work/err")"
  ! grep -q "^pelmaro-uidemo: $work/script.txt: " "$work/err" || fail "$what: the script failed: $(cat "$work/err")"
  [ "$(cat "$work/out")" = "$work/picture.png" ] || fail "$what: printed $(cat "$work/out")"
  [ -s "$work/picture.png" ] || fail "$what: no picture"
done
echo ok

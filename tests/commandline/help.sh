#!/usr/bin/env bash
# --help and -h of every program and script a person runs, each checked by tools/check_help.sh
# (status 0, the same text on stdout for both, nothing on stderr, the usage first, every option
# and argument of the usage explained on a line of its own); and scripts/run explains every
# option of pelmaro's, since it hands them on.
#   help.sh SOURCE_DIR BUILD_DIR
set -u
root=$1
build=$2
check=$root/tools/check_help.sh
logs=$(mktemp -d "${TMPDIR:-/tmp}/pelmaro-help.XXXXXX")
trap 'rm -rf "$logs"' EXIT
# shellcheck source=check_support.sh
source "$(dirname "$0")/check_support.sh"
# help NAME COMMAND...: NAME is what the usage line names.
help() {
  local name=$1
  shift
  local said
  said=$("$check" --name "$name" "$@") || fail "${said#FAIL: }"
}

help pelmaro "$build/app/pelmaro"
help pelmaro-uidemo "$build/tools/pelmaro-uidemo"
help pelmaro-standin "$build/tests/servers/pelmaro-standin"
for script in run test build setup check-format fuzz update-references render-images update-page-dumps; do
  help "scripts/$script" "$root/scripts/$script"
done
help "source scripts/standin-env" bash -c 'source "$0" "$1"' "$root/scripts/standin-env"
help tests/sessions/run-session.sh "$root/tests/sessions/run-session.sh"
help tests/sessions/readme-example.sh "$root/tests/sessions/readme-example.sh"
help tests/sessions/cut-drags.sh "$root/tests/sessions/cut-drags.sh"
help tests/commandline/reading_place.sh "$root/tests/commandline/reading_place.sh"

# The options a help explains: lines "  -h, --option ..." or "  --option ...".
explained_options() { grep -o -E -- '^  (-[a-z], )?--[a-z][a-z-]*' "$1" | grep -o -E -- '--[a-z][a-z-]*' | sort -u; }
"$build/app/pelmaro" --help >"$logs/pelmaro.help" 2>/dev/null </dev/null
"$root/scripts/run" --help >"$logs/run.help" 2>/dev/null </dev/null
missing=$(comm -23 <(explained_options "$logs/pelmaro.help") <(explained_options "$logs/run.help") | tr '\n' ' ')
[ -z "$missing" ] || fail "scripts/run --help: explains no $missing (pelmaro's options)"

finish

#!/usr/bin/env bash
# --help and -h of every program and script a person runs: status 0, the same text on stdout for
# both, nothing on stderr, the usage first, and every option of the usage explained on a line of
# its own ("  --option ..."). scripts/run explains every option of pelmaro's.
#   help.sh SOURCE_DIR BUILD_DIR
set -u
root=$1
build=$2
logs=$(mktemp -d "${TMPDIR:-/tmp}/pelmaro-help.XXXXXX")
trap 'rm -rf "$logs"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The options a help's usage names (its lines up to the first empty one).
usage_options() { sed '/^$/q' "$1" | grep -o -E -- '--[a-z][a-z-]*' | sort -u; }
# The options a help explains: lines "  -h, --option ..." or "  --option ...".
explained_options() { grep -o -E -- '^  (-[a-z], )?--[a-z][a-z-]*' "$1" | grep -o -E -- '--[a-z][a-z-]*' | sort -u; }

# help NAME COMMAND...: NAME is what the usage line names.
help() {
  local name=$1
  shift
  local flag
  for flag in --help -h; do
    timeout 60 "$@" "$flag" >"$logs/$flag.out" 2>"$logs/$flag.err" </dev/null
    local status=$?
    [ "$status" -eq 0 ] || fail "$name $flag: status $status"
    [ ! -s "$logs/$flag.err" ] || fail "$name $flag: wrote to stderr: $(head -c 300 "$logs/$flag.err")"
  done
  cmp -s "$logs/--help.out" "$logs/-h.out" || fail "$name: -h and --help say different things"
  head -n1 "$logs/--help.out" | grep -q -F "usage: $name" || fail "$name --help: begins \"$(head -n1 "$logs/--help.out")\""
  local missing
  missing=$(comm -23 <(usage_options "$logs/--help.out") <(explained_options "$logs/--help.out") | tr '\n' ' ')
  [ -z "$missing" ] || fail "$name --help: explains no $missing"
  grep -q -E -- '^  -h, --help' "$logs/--help.out" || fail "$name --help: says nothing of -h, --help"
  cp "$logs/--help.out" "$logs/$(basename "$name").help"
}

help pelmaro "$build/app/pelmaro"
help pelmaro-uidemo "$build/tools/pelmaro-uidemo"
help pelmaro-standin "$build/tests/servers/pelmaro-standin"
for script in run test build setup check-format fuzz update-references render-images update-page-dumps; do
  help "scripts/$script" "$root/scripts/$script"
done
help "source scripts/standin-env" bash -c 'source "$0" "$1"' "$root/scripts/standin-env"

# scripts/run hands its arguments to pelmaro: it explains every one of them.
missing=$(comm -23 <(explained_options "$logs/pelmaro.help") <(explained_options "$logs/run.help") | tr '\n' ' ')
[ -z "$missing" ] || fail "scripts/run --help: explains no $missing (pelmaro's options)"

[ "$failures" -eq 0 ] || exit 1
echo "ok"

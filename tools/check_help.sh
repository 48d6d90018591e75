#!/bin/bash
# A program's answer to -h and --help:
#   check_help.sh [--name NAME] PROGRAM [ARGUMENT...]
# (the flags go after the arguments: "bash -c 'source \"$0\"' FILE" checks a sourced script)
# - both print the same help on standard output, nothing on standard error, status 0;
# - the help starts with "usage: NAME", NAME the program's own name unless given;
# - every option of the usage lines (the lines before the first empty one) and every argument
#   written in capitals that is no option's value begins a line of its own further down, where
#   it is explained ("  --home DIR  the data folder ...", "  NOVEL  a large novel ...").
set -u
name=
if [ "${1:-}" = --name ]; then
  name=$2
  shift 2
fi
program=$1
shift
case "$program" in */*) case "$program" in /*) ;; *) program="$PWD/$program" ;; esac ;; esac
[ -n "$name" ] || name=$(basename "$program")
work=$(mktemp -d "${TMPDIR:-/tmp}/pelmaro-help-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $name: $*"; exit 1; }

# In an empty folder: an answer that wrote a file (a novel named "--help") shows there.
mkdir "$work/run"
for flag in --help -h; do
  (cd "$work/run" && timeout 60 "$program" "$@" "$flag" >"$work/out$flag" 2>"$work/err$flag" </dev/null)
  status=$?
  [ "$status" -eq 0 ] || fail "$flag gave status $status: $(cat "$work/err$flag")"
  [ -s "$work/err$flag" ] && fail "$flag wrote on standard error: $(cat "$work/err$flag")"
done
[ -z "$(ls -A "$work/run")" ] || fail "the help wrote $(ls -A "$work/run")"
cmp -s "$work/out--help" "$work/out-h" || fail "-h and --help answer differently"
case "$(head -n1 "$work/out--help")" in
  "usage: $name" | "usage: $name "*) ;;
  *) fail "the help does not start with \"usage: $name\"" ;;
esac

usage=$(sed '/^$/q' "$work/out--help")
body=$(sed '1,/^$/d' "$work/out--help")
[ -n "$body" ] || fail "the help explains nothing after its usage lines"
# Options, then the arguments in capitals that follow no option (an option's value is explained
# with its option).
options=$(printf '%s\n' "$usage" | grep -o -e '--[a-z][a-z0-9-]*' | sort -u)
arguments=$(printf '%s\n' "$usage" | sed 's/^usage: [^ ]*//' | tr -s ' []|' '\n' |
  awk '/^-/ { option = 1; next } /^[A-Z][A-Z0-9]*$/ { if (!option) print } { option = 0 }' | sort -u)
for word in $options $arguments; do
  printf '%s\n' "$body" | grep -q -E -e "^ +(-[a-z], )?$word( |,|$)" || fail "\"$word\" is not explained"
done
for flag in --help -h; do
  printf '%s\n' "$body" | grep -q -E -e "^ +(.*, )?$flag( |,|$)" || fail "\"$flag\" is not explained"
done
echo ok

#!/bin/bash
# pelmaro-library refuses what it cannot do in one line, with status 1, and changes nothing:
#   refusal_checks.sh PELMARO_LIBRARY FIXTURES
# Each case of the table runs on a home holding one book; afterwards the home is as it was (its
# library record, its Documents folder) and the scratch folder the reader tried a book in is gone.
# A case that adds a book to a home that does not exist yet leaves no home either.
set -u
library=$1
fixtures=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/pelmaro-library-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

: >"$work/empty.epub"
: >"$work/empty.txt"
# NUL bytes alone, 2 GB of them in a sparse file: refused at once, without reading its holes or
# copying it (the cases run the tool with a limit on the size of the files it writes, and on its
# time: a tool that took the file would neither fill the disk nor hold the check for minutes).
truncate -s 2G "$work/blank.txt"
limited() { (ulimit -f 65536 && TMPDIR="$work/tmp" exec timeout 60 "$library" "$@"); }
head -c 20000 /dev/urandom >"$work/random.epub"
printf 'PK\003\004 not really an archive' >"$work/truncated.epub"
mkdir "$work/folder.epub"
cp "$fixtures/text/sunzi-bingfa-simplified-utf-8.txt" "$work/notes.cpp"
# The home's book's file name with other content, and its book name on an EPUB book.
mkdir "$work/other"
{ printf '第一章\n'; head -c 3000 /dev/zero | tr '\0' 'x'; } >"$work/other/sunzi-bingfa-simplified-utf-8.txt"
cp "$fixtures/epub/debmake-doc.zh-cn.epub" "$work/other/sunzi-bingfa-simplified-utf-8.epub"

home="$work/home"
"$library" --home "$home" --add "$fixtures/text/sunzi-bingfa-simplified-utf-8.txt" >/dev/null ||
  fail "the home's first book was not added"
state() { (cd "$home" && find . -print | sort && cat "Library/Application Support/ReadCore/bookrecord.json"); }
before=$(state)

# name | arguments (a word a line once split at ";") | what the one line says
cases=(
  "an empty EPUB file|--add;$work/empty.epub|empty.epub: the file is empty"
  "an empty text file|--add;$work/empty.txt|empty.txt: the file is empty"
  "a sparse file of NUL bytes alone|--add;$work/blank.txt|blank.txt: not a book the reader opens: it holds no text \\(only NUL bytes\\)"
  "random bytes named .epub|--add;$work/random.epub|random.epub: not a book the reader opens: "
  "a broken archive named .epub|--add;$work/truncated.epub|truncated.epub: not a book the reader opens: "
  "a folder|--add;$work/folder.epub|folder.epub: a folder, not a book file"
  "a missing file|--add;$work/missing.epub|no such file: .*missing.epub"
  "a file that is no book|--add;$work/notes.cpp|not a TXT or EPUB book: .*notes.cpp"
  "an index that is no number|--delete;abc|--delete takes the index of a book \\(0 is the first\\), not \"abc\""
  "an index with more after it|--delete;0x|--delete takes the index of a book"
  "a negative index|--delete;-1|--delete takes the index of a book"
  "an index past the end|--delete;5|no book at index 5 \\(the library has 1 book\\)"
  "a place that is no number|--move;0;--to;first|--to takes the index of a book"
  "a move without a place|--move;0|--move INDEX goes with --to INDEX"
  "two changes at once|--delete;0;--move;0;--to;0|give at most one of --add, --delete and --move"
  "an unknown argument|--shelf;1|unknown argument --shelf"
  "an option without its value|--delete|--delete needs a value"
)
# Books that clash with what the home holds (a new home would take them).
clashes=(
  "another file of a name Documents holds|--add;$work/other/sunzi-bingfa-simplified-utf-8.txt|.*/Documents/sunzi-bingfa-simplified-utf-8.txt holds another file of that name \\(kept\\); .*/other/sunzi-bingfa-simplified-utf-8.txt is not added \\(rename it to add it\\)"
  "another book of a name the library has|--add;$work/other/sunzi-bingfa-simplified-utf-8.epub|the library has a book named sunzi-bingfa-simplified-utf-8 already \\(Documents/sunzi-bingfa-simplified-utf-8.txt\\); .* is not added"
)
for case in "${cases[@]}" "${clashes[@]}"; do
  IFS='|' read -r what arguments expected <<<"$case"
  IFS=';' read -r -a words <<<"$arguments"
  rm -rf "$work/tmp" && mkdir "$work/tmp"
  limited --home "$home" "${words[@]}" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] || fail "$what: status $status"
  [ -s "$work/out" ] && fail "$what: printed $(cat "$work/out")"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: not one line: $(cat "$work/err")"
  grep -q -E "^pelmaro-library: .*$expected" "$work/err" || fail "$what: $(cat "$work/err")"
  [ "$(state)" = "$before" ] || fail "$what: the home changed: $(diff <(echo "$before") <(state))"
  [ -z "$(ls -A "$work/tmp")" ] || fail "$what: left $(ls -A "$work/tmp")"
  case "$what" in another*) continue ;; esac
  # The same refusal in a home that does not exist yet makes no home.
  limited --home "$work/new-home" "${words[@]}" >/dev/null 2>&1 && fail "$what: accepted in a new home"
  case "$arguments" in --add*) [ -e "$work/new-home" ] && fail "$what: made the new home" ;; esac
  rm -rf "$work/new-home"
done

# Without --home, with an empty name for it and with a home that is a file.
"$library" --add "$work/random.epub" >/dev/null 2>"$work/err" && fail "ran without --home"
grep -q -x "pelmaro-library: --home DIR is required.*" "$work/err" || fail "without --home: $(cat "$work/err")"
"$library" --home "" --add "$fixtures/text/sunzi-bingfa-simplified-utf-8.txt" >/dev/null 2>"$work/err" &&
  fail "an empty home name was taken"
[ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "^pelmaro-library: --home needs a folder" "$work/err" ||
  fail "an empty home name: $(cat "$work/err")"
"$library" --home "$work/empty.txt" >/dev/null 2>"$work/err" && fail "a file as the home was taken"
[ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "cannot use the data folder" "$work/err" ||
  fail "a file as the home: $(cat "$work/err")"

# The same file again: already there, said, nothing changes.
"$library" --home "$home" --add "$fixtures/text/sunzi-bingfa-simplified-utf-8.txt" >"$work/out" 2>"$work/err" ||
  fail "the same book again: status $?: $(cat "$work/err")"
grep -q -x "pelmaro-library: .*/sunzi-bingfa-simplified-utf-8.txt is already in the library (Documents/sunzi-bingfa-simplified-utf-8.txt)" \
  "$work/err" || fail "the same book again said: $(cat "$work/err")"
[ "$(state)" = "$before" ] || fail "the same book again changed the home: $(diff <(echo "$before") <(state))"

# A book that opens is still taken, an EPUB book as well as a text.
"$library" --home "$home" --add "$fixtures/epub/debmake-doc.zh-cn.epub" >"$work/out" 2>"$work/err" ||
  fail "an EPUB book was refused: $(cat "$work/err")"
grep -q -P "^1\tepub\tdebmake-doc.zh-cn\tDocuments/debmake-doc.zh-cn.epub$" "$work/out" ||
  fail "the EPUB book is not listed: $(cat "$work/out")"
echo ok

#!/bin/bash
# pelmaro-pages refuses what it cannot do in one line that says why, on the right name:
#   refusal_checks.sh PELMARO_PAGES BOOK.txt
# A bad argument gives status 2 and names the argument; a book that cannot be opened or read
# gives status 1 and names the book and what is wrong with it (a missing file is not "not an
# EPUB book", a page past the end is no failure to open it). Nothing goes to standard output and
# no picture is written.
set -u
pages=$1
book=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/pelmaro-pages-refusals.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

: >"$work/empty.epub"
head -c 20000 /dev/urandom >"$work/random.epub"
: >"$work/regular"
mkdir "$work/pictures" "$work/links" "$work/pipes"
ln -s "$work/missing/page.png" "$work/links/page-1.png"
mkfifo "$work/pipes/page-1.png"

# name | status | arguments (split at ";") | what the one line says
cases=(
  "a missing text book|1|$work/missing.txt;--contents|$work/missing.txt: no such file$"
  "a missing EPUB book|1|$work/missing.epub;--page;1|$work/missing.epub: no such file$"
  "random bytes named .epub|1|$work/random.epub;--contents|$work/random.epub: not an EPUB book the reader opens \\(.+\\)$"
  "an empty file named .epub|1|$work/empty.epub;--all|$work/empty.epub: not an EPUB book the reader opens"
  "a folder as the book|1|$work/pictures;--contents|$work/pictures: not a regular file$"
  "a page past the end|1|$book;--page;999999|$book: the book has [0-9]+ pages, no page 999999$"
  "a page past the end, drawn|1|$book;--page;999999;--png;$work/pictures|$book: the book has [0-9]+ pages, no page 999999$"
  "a file where the picture's folder goes|2|$book;--page;1;--png;$work/regular|--png $work/regular: not a folder"
  "a picture that links into a missing folder|2|$book;--page;1;--png;$work/links|--png $work/links: $work/links/page-1.png: the symbolic link $work/links/page-1.png leads to $work/missing/page.png, whose folder $work/missing does not exist"
  "a pipe where the picture goes|2|$book;--page;1;--png;$work/pipes|--png $work/pipes: $work/pipes/page-1.png: not a regular file \\(a pipe, a device or a socket\\)"
  "a font no one has|2|$book;--page;1;--font;NoSuchFont|--font NoSuchFont: no installed font has that name"
  "a percent over 100|2|$book;--percent;150|--percent takes a percent from 0 to 100, not \"150\""
  "a negative percent|2|$book;--percent;-1|--percent takes a percent from 0 to 100"
  "a text size too large|2|$book;--page;1;--font-size;9999|--font-size takes a whole number of points from 12 to 50"
  "a text size too small|2|$book;--page;1;--font-size;2|--font-size takes a whole number of points from 12 to 50"
  "a page that is no number|2|$book;--page;abc|--page takes a page number from 1, not \"abc\""
  "a page in parts|2|$book;--page;1.5|--page takes a page number from 1"
  "page 0|2|$book;--page;0|--page takes a page number from 1"
  "a width that is no number|2|$book;--all;--width;nan|--width takes a size in points from 1"
  "two page modes|2|$book;--all;--back|give one of --all, --back, --page and --percent"
  "nothing to print|2|$book|nothing to print"
  "a picture without a page|2|$book;--all;--png;$work/pictures|--png DIR goes with --page N"
  "an unknown option|2|$book;--all;--colour|unknown option --colour"
  "two books|2|$book;$book;--all|one book at a time"
  "an option without its value|2|$book;--all;--width|--width needs a value"
)
for case in "${cases[@]}"; do
  IFS='|' read -r what expected_status arguments expected <<<"$case"
  IFS=';' read -r -a words <<<"$arguments"
  "$pages" "${words[@]}" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq "$expected_status" ] || fail "$what: status $status: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "$what: printed $(head -c 200 "$work/out")"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: not one line: $(cat "$work/err")"
  grep -q -E -e "^pelmaro-pages: $expected" "$work/err" || fail "$what: $(cat "$work/err")"
  [ -z "$(ls -A "$work/pictures")" ] || fail "$what: drew $(ls "$work/pictures")"
done

[ ! -e "$work/missing" ] || fail "a picture that links into a missing folder made it"

# A picture that cannot be written whole (past the file-size limit) is said with why, and leaves
# neither a picture nor the folder made for it.
(ulimit -f 8 && exec "$pages" "$book" --page 1 --png "$work/limited/pictures") >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "past the file-size limit: status $status: $(cat "$work/err")"
[ "$(cat "$work/err")" = "pelmaro-pages: --png $work/limited/pictures: could not write the picture $work/limited/pictures/page-1.png: cannot write it (File too large)" ] ||
  fail "past the file-size limit: $(cat "$work/err")"
[ ! -e "$work/limited" ] || fail "past the file-size limit: left $(find "$work/limited")"

# The same book and options within the limits are taken.
"$pages" "$book" --page 1 --font-size 12 --percent 2>/dev/null && fail "--percent without a value was taken"
"$pages" "$book" --page 2 --font-size 50 --png "$work/pictures" >/dev/null 2>"$work/err" ||
  fail "a page in the largest text size: $(cat "$work/err")"
[ -s "$work/pictures/page-2.png" ] || fail "no picture of page 2"
"$pages" "$book" --percent 100 --quiet >/dev/null 2>"$work/err" || fail "--percent 100: $(cat "$work/err")"
echo ok

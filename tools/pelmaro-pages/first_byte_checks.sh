#!/bin/bash
# The reading tools open the drawing and font libraries when they first measure text:
#   first_byte_checks.sh PELMARO_PAGES BOOK
# - laying out the book's pages opens the book before any of Cairo, Pango, fontconfig, GLib,
#   ICU and libxml2 (they are opened then, on first use);
# - listing its contents maps none of the drawing and font libraries, nor the image codecs.
# Needs strace (Debian's strace): status 77 (skipped) without it.
set -u
pages=$1
book=$2
# LeakSanitizer cannot run under ptrace: in the sanitizer build the traced runs go without the leak
# check (the other tests of the page tool keep it).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
command -v strace >/dev/null 2>&1 || { echo "strace is not installed: skipped"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/pelmaro-pages-first-byte.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
stack='/lib(cairo|pango[a-z0-9]*-1\.0|fontconfig|glib-2\.0|gobject-2\.0|harfbuzz|freetype|jpeg|stb)\.so'
lazy='/lib(cairo|pango[a-z0-9]*-1\.0|fontconfig|glib-2\.0|gobject-2\.0|harfbuzz|freetype|jpeg|stb|icu[a-z0-9]*|xml2)\.so'

strace -f -e trace=openat,open -o "$work/all" "$pages" "$book" --all --quiet >/dev/null 2>&1 ||
  fail "pelmaro-pages --all failed"
book_line=$(grep -n -F "\"$book\"" "$work/all" | head -1 | cut -d: -f1)
stack_line=$(grep -n -E "$lazy" "$work/all" | grep -v ENOENT | head -1 | cut -d: -f1)
[ -n "$book_line" ] || fail "the book was never opened"
[ -n "$stack_line" ] || fail "laying out pages opened no font library (was it linked in?)"
[ "$book_line" -lt "$stack_line" ] ||
  fail "a library opened on first use was opened before the book: $(sed -n "${stack_line}p" "$work/all")"

strace -f -e trace=openat,open -o "$work/contents" "$pages" "$book" --contents >/dev/null 2>&1 ||
  fail "pelmaro-pages --contents failed"
if grep -E "$stack" "$work/contents" | grep -v -q ENOENT; then
  fail "the contents opened $(grep -E "$stack" "$work/contents" | grep -v ENOENT | head -1)"
fi
echo ok

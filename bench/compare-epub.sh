#!/usr/bin/env bash
# All the pages of an EPUB book, whole runs side by side: `pelmaro-pages BOOK --all --quiet`
# against `mutool draw -F txt` (every page's text) on the same file, taken in turns so that a
# busy machine weighs on both alike. Prints the median wall time of each over RUNS runs (11 by
# default) and their ratio.
#
#   bench/compare-epub.sh PELMARO_PAGES EPUB [RUNS]
#
# Without mutool (Debian's mupdf-tools) it says so and skips (status 0); a book or a program that
# cannot be run is an error (status 1).
set -euo pipefail

usage="usage: compare-epub.sh PELMARO_PAGES EPUB [RUNS]"
for arg in "$@"; do
  if [ "$arg" = --help ] || [ "$arg" = -h ]; then
    cat <<EOF
$usage

All the pages of an EPUB book, whole runs taken in turns: pelmaro-pages EPUB --all --quiet
against mutool draw -F txt (skipped, status 0, without mutool). Prints the median wall time
of each and their ratio.

  PELMARO_PAGES  the pelmaro-pages program to time (build/tools/pelmaro-pages)
  EPUB           the EPUB book
  RUNS           the runs of each, a whole number (11)
  -h, --help     prints this help
EOF
    exit 0
  fi
done
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "$usage (--help explains the arguments)" >&2
  exit 2
fi
pages="$1"
book="$2"
runs="${3:-11}"
if ! command -v mutool >/dev/null 2>&1; then
  echo "compare-epub: mutool is not installed (Debian package mupdf-tools): skipped"
  exit 0
fi
if [ ! -f "$book" ] || [ ! -r "$book" ]; then
  echo "compare-epub: $book: cannot open it" >&2
  exit 1
fi
if [ ! -x "$pages" ]; then
  echo "compare-epub: $pages: not a program" >&2
  exit 1
fi
case "$runs" in '' | *[!0-9]* | 0) echo "compare-epub: RUNS takes a whole number from 1, not \"$runs\"" >&2; exit 2 ;; esac

# Wall time of one run in milliseconds; the run's output is thrown away, its failure is an error.
wall_ms() {
  local t0 t1
  t0=$(date +%s%N)
  if ! "$@" >/dev/null 2>&1; then
    echo "compare-epub: failed: $*" >&2
    exit 1
  fi
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000))
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)] / 1000}'; }

ours=()
theirs=()
for _ in $(seq "$runs"); do
  ours+=("$(wall_ms "$pages" "$book" --all --quiet)")
  theirs+=("$(wall_ms mutool draw -q -F txt -o /dev/null "$book")")
done
pages_count=$("$pages" "$book" --all --quiet | sed -n 's/^pages //p')
ours_ms=$(printf '%s\n' "${ours[@]}" | median)
theirs_ms=$(printf '%s\n' "${theirs[@]}" | median)
bytes=$(stat -c %s "$book")
echo "book $book ($bytes bytes, $pages_count pages at 375 x 667)"
echo "pelmaro_pages_all_ms median $ours_ms ($runs whole runs)"
echo "mutool_draw_txt_ms median $theirs_ms ($runs whole runs)"
awk -v a="$ours_ms" -v b="$theirs_ms" 'BEGIN {printf "ratio %.3f (pelmaro-pages / mutool)\n", a / b}'

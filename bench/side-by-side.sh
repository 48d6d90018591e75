#!/usr/bin/env bash
# Every figure of the benchmarks in one run, taken in turns so that a busy machine weighs on all
# of them alike; medians over RUNS rounds. Whole processes are timed from the
# shell (fork, exec and exit included).
#
#   bench/side-by-side.sh NOVEL EPUB RUNS BUILD [BUILD...]
#
# NOVEL is the GB 18030 novel of pelmaro-gen-novel; EPUB a book; each BUILD a build folder (build/,
# or a copy of an older build's tools/, bench/ and app/ folders): several builds are measured in
# the same rounds, one after the other, so that a change is measured before and after at once.
# Figures, each with what it was measured on:
#   start_help_ms       pelmaro-pages --help: exec, loading its libraries, static set-up, exit
#   start_read_ms       pelmaro-pages on a two-line book, --contents --quiet: exec, its first
#                       bytes of the book (no font is measured), exit
#   start_tiny_ms       pelmaro-pages on a two-line book, --all --quiet (the font system's start
#                       included)
#   epub_all_ms         pelmaro-pages EPUB --all --quiet, and mutool draw -F txt on the same file
#   reading_open_ms     pelmaro-bench-reading (a cold process each round): open to first page
#                       composited, turn median and p99, resident memory
#   contents_ms         pelmaro-pages NOVEL --contents --quiet (its own ms_contents and the whole
#                       run), and iconv -f GB18030 | grep -c -P with the reader's chapter pattern
# Then pelmaro-bench-launch of each build (its own RUNS launches). The machine's load is printed
# first and last.
set -euo pipefail

usage="usage: side-by-side.sh NOVEL EPUB RUNS BUILD [BUILD...]"
for arg in "$@"; do
  if [ "$arg" = --help ] || [ "$arg" = -h ]; then
    cat <<EOF
$usage

Every figure of the benchmarks in one run, taken in turns, medians over RUNS rounds: the
start of pelmaro-pages, all the pages of EPUB (and mutool's, when installed), the reading
screen on NOVEL, its contents, then pelmaro-bench-launch of each build.

  NOVEL       the GB 18030 novel of pelmaro-gen-novel
  EPUB        an EPUB book
  RUNS        the rounds, a whole number from 1
  BUILD       a build folder (build), or a copy of an older build's tools/, bench/ and app/
              folders; several are measured in the same rounds, one after the other
  -h, --help  prints this help
EOF
    exit 0
  fi
done
if [ $# -lt 4 ]; then
  echo "$usage (--help explains the arguments)" >&2
  exit 2
fi
novel="$1"
epub="$2"
runs="$3"
shift 3
builds=("$@")
case "$runs" in '' | *[!0-9]* | 0) echo "side-by-side: RUNS takes a whole number from 1, not \"$runs\"" >&2; exit 2 ;; esac
for f in "$novel" "$epub"; do
  if [ ! -f "$f" ] || [ ! -r "$f" ]; then
    echo "side-by-side: $f: cannot open it" >&2
    exit 1
  fi
done
for build in "${builds[@]}"; do
  for p in tools/pelmaro-pages bench/pelmaro-bench-reading bench/pelmaro-bench-launch; do
    if [ ! -x "$build/$p" ]; then
      echo "side-by-side: $build/$p: not a program (build it first)" >&2
      exit 1
    fi
  done
done
have_mutool=1
command -v mutool >/dev/null 2>&1 || have_mutool=0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '第一章 开始\n两行的书。\n' >"$work/tiny.txt"
# The reader's chapter pattern, as grep -P reads it.
pattern='^(.{0,20}第[\s]*([0-9○一二三四五六七八九十零壹贰叁肆伍陆柒捌玖拾百佰千仟０１２３４５６７８９Ｏ两]+)[\s]*[章节卷集回篇](.*))$'

# Runs the command, its output to $work/out; its wall time in microseconds in $took.
timed() {
  local t0 t1
  t0=${EPOCHREALTIME/./}
  if ! "$@" >"$work/out" 2>"$work/err"; then
    echo "side-by-side: failed: $*" >&2
    cat "$work/err" >&2
    exit 1
  fi
  t1=${EPOCHREALTIME/./}
  took=$((t1 - t0))
}
# --help answers with the usage (status 0 or 2), nothing read.
help_of() { "$1" --help || [ $? -eq 2 ]; }
contents_pipeline() { iconv -f GB18030 -t UTF-8 "$novel" | LC_ALL=C.UTF-8 grep -c -P "$pattern"; }
field() { sed -n "s/^$1 \([0-9.]*\).*/\1/p" "$work/out"; }

declare -A fig
add() { fig[$1]+="$2 "; }
measure() {
  local k="$1" pages="$2/tools/pelmaro-pages" reading="$2/bench/pelmaro-bench-reading"
  timed help_of "$pages"
  add "$k.start_help" "$took"
  timed "$pages" "$work/tiny.txt" --contents --quiet
  add "$k.start_read" "$took"
  timed "$pages" "$work/tiny.txt" --all --quiet
  add "$k.start_tiny" "$took"
  timed "$pages" "$epub" --all --quiet
  add "$k.epub_all" "$took"
  epub_pages=$(field pages)
  timed "$reading" "$novel" 300
  add "$k.open" "$(sed -n 's/^open_ms \([0-9.]*\).*/\1/p' "$work/out")"
  add "$k.open_cpu" "$(sed -n 's/^open_ms [0-9.]* cpu \([0-9.]*\).*/\1/p' "$work/out")"
  add "$k.turn_median" "$(sed -n 's/^turn_ms median \([0-9.]*\).*/\1/p' "$work/out")"
  add "$k.turn_p99" "$(sed -n 's/^turn_ms median [0-9.]* p99 \([0-9.]*\).*/\1/p' "$work/out")"
  add "$k.rss" "$(field rss_mb)"
  timed "$pages" "$novel" --contents --quiet
  add "$k.contents_run" "$took"
  add "$k.contents_own" "$(field ms_contents)"
  entries=$(field chapters)
}
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for _ in $(seq "$runs"); do
  for i in "${!builds[@]}"; do measure "$i" "${builds[$i]}"; done
  if [ "$have_mutool" = 1 ]; then
    timed mutool draw -q -F txt -o /dev/null "$epub"
    add mutool "$took"
  fi
  timed contents_pipeline
  add pipeline "$took"
  grep_count=$(cat "$work/out")
done

median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
ms() { echo "${fig[$1]}" | median | awk '{printf "%.1f", $1 / 1000}'; }
val() { echo "${fig[$1]}" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }

echo "load $load_before to $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) processors), medians of $runs rounds"
echo "epub $epub: $(stat -c %s "$epub") bytes, $epub_pages pages; novel $novel: $(stat -c %s "$novel") bytes, $entries entries (the pipeline counts $grep_count)"
[ "$have_mutool" = 1 ] && echo "mutool_draw_txt_ms $(ms mutool)"
echo "contents_pipeline_ms $(ms pipeline) (iconv -f GB18030 | grep -c -P)"
for i in "${!builds[@]}"; do
  echo "== ${builds[$i]}"
  echo "start_help_ms $(ms "$i.start_help") (pelmaro-pages --help, whole process)"
  echo "start_read_ms $(ms "$i.start_read") (pelmaro-pages --contents --quiet, the same book, whole process)"
  echo "start_tiny_ms $(ms "$i.start_tiny") (pelmaro-pages --all --quiet, two-line book of $(stat -c %s "$work/tiny.txt") bytes, whole process)"
  line="epub_all_ms $(ms "$i.epub_all")"
  [ "$have_mutool" = 1 ] && line+=" ratio $(ratio "$(ms "$i.epub_all")" "$(ms mutool)")"
  echo "$line (whole process)"
  echo "reading_open_ms $(val "$i.open") cpu $(val "$i.open_cpu") turn median $(val "$i.turn_median") p99 $(val "$i.turn_p99") rss_mb $(val "$i.rss") (300 turns, a cold process each round)"
  echo "contents_ms $(val "$i.contents_own") ratio $(ratio "$(val "$i.contents_own")" "$(ms pipeline)"), whole run $(ms "$i.contents_run") ratio $(ratio "$(ms "$i.contents_run")" "$(ms pipeline)")"
done
for build in "${builds[@]}"; do
  echo "== ${build}"
  "$build/bench/pelmaro-bench-launch" "$novel" "$runs"
done

#!/usr/bin/env bash
# Counts the instructions of a whole 1000-frame run under callgrind, next to
# cat writing the same bytes, and prints the ratio.  Instruction counts do not
# depend on the machine's load, so the figures repeat exactly.
#
#   bench/run.sh [other-tragora-binary]
#
# With a second binary (for example one built from an older commit) its run
# is counted too, on the same input.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v valgrind >/dev/null || { echo "bench: needs valgrind (apt-get install valgrind)" >&2; exit 1; }

# Two programs: the tool as shipped, and bench/'s copy that skips the x87
# probe.  Under valgrind the x87 has only 53 bits, so the shipped tool
# computes in the software arithmetic there (what aarch64, ARM and 32-bit x86
# run); the copy counts the long double path that x86-64 runs outside
# valgrind.  bench/ needs Google Benchmark (apt-get install libbenchmark-dev).
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTRAGORA_BENCH=ON >/dev/null
cmake --build build-bench --target tragora tragora_unprobed -j2 >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 11 control points of 100 frames: 10 segments, 1000 positions.
for k in $(seq 0 10); do
  echo "$((k * 3)).25 $((k % 4)).5 -$((k * 7)).125   1.5 -2.25 0.75   100"
done > "$work/path.txt"

# Instructions of one command, its standard output into file $1, counted by
# callgrind.
count() {
  local out=$1
  shift
  LC_ALL=C.UTF-8 valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" \
    2>"$work/vg.txt" >"$out" || true
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/vg.txt"
}

x87=$(count /dev/null build-bench/bench/tragora_unprobed "$work/path.txt" "$work/x87.inc")
soft=$(count /dev/null build-bench/tragora "$work/path.txt" "$work/path.inc")
size=$(wc -c < "$work/path.inc")
catc=$(count "$work/copy.inc" cat "$work/path.inc")
cmp -s "$work/path.inc" "$work/copy.inc" || { echo "bench: cat did not copy the file" >&2; exit 1; }
line() { awk -v n="$1" -v a="$2" -v b="$catc" 'BEGIN { printf "%-44s %10d  %5.2f x cat\n", n, a, a / b }'; }
line "cat of the same $size bytes" "$catc"
line "tragora, x86-64 (long double)" "$x87"
line "tragora, software arithmetic" "$soft"
if [ $# -ge 1 ]; then
  other=$(count /dev/null "$1" "$work/path.txt" "$work/other.inc")
  cmp -s "$work/path.inc" "$work/other.inc" && same=same || same=OTHER
  line "$1 ($same include file)" "$other"
fi

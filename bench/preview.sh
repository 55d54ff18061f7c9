#!/usr/bin/env bash
# Counts the instructions of tragora-preview's scene for the 1000-frame path
# of bench/run.sh next to tragora's include file for it, under callgrind, in
# both arithmetics, and prints the ratios.
#
#   bench/preview.sh [--update docs/developing.md]
#
# With --update the figures also replace the table between the marker
# comments "<!-- bench/preview.sh begin -->" and "<!-- bench/preview.sh end -->"
# of the file given (bench/run.sh --update runs this too).
#
# Valgrind emulates the x87 with 53 bits, so under it the shipped programs
# compute in the software arithmetic; the build with TRAGORA_SKIP_X87_PROBE
# counts the long double path that x86-64 machines take outside valgrind.
set -euo pipefail
# The file to update, named from where the script is started.
update=
if [ "${1:-}" = --update ]; then
  update=$(realpath "${2:?bench: --update needs a file}")
fi
cd "$(dirname "$0")/.."
command -v valgrind >/dev/null || { echo "bench: needs valgrind (apt-get install valgrind)" >&2; exit 1; }
jobs=${BENCH_JOBS:-4}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The same 11 control points of 100 frames as bench/run.sh.
for k in $(seq 0 10); do
  echo "$((k * 3)).25 $((k % 4)).5 -$((k * 7)).125   1.5 -2.25 0.75   100"
done > "$work/path.txt"

# Instructions of one run, counted by callgrind.
count() {
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" 2>"$work/vg.txt" >/dev/null || true
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/vg.txt"
}
rows=()
for variant in "build-bench-preview software" "build-bench-preview-x87 long-double"; do
  set -- $variant
  flags=
  [ "$2" = long-double ] && flags=-DTRAGORA_SKIP_X87_PROBE
  cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "-DCMAKE_CXX_FLAGS=$flags" >/dev/null
  cmake --build "$1" --target tragora tragora-preview -j"$jobs" >/dev/null
  # New files each time: replacing an existing one costs the check of what it holds.
  rm -f "$work/path.inc" "$work/scene.pov"
  tool=$(count "$1/tragora" "$work/path.txt" "$work/path.inc")
  preview=$(count "$1/tragora-preview" "$work/path.txt" "$work/scene.pov")
  awk -v n="$2" -v a="$tool" -v b="$preview" 'BEGIN {
    printf "%-12s tragora %9d, tragora-preview %9d: %.2f x\n", n, a, b, b / a }'
  [ "$2" = long-double ] && arith="x87 \`long double\`" || arith=software
  rows+=("$(awk -v n="$arith" -v a="$tool" -v b="$preview" \
    'BEGIN { printf "| %s | %d | %d | %.2f |", n, a, b, b / a }')")
done

# Counts with a comma every three digits, as the documents write them.
thousands() { sed -E ':a; s/([0-9])([0-9]{3})([^0-9]|$)/\1,\2\3/; ta'; }

# The table, between the markers of the file given with --update.
if [ -n "$update" ]; then
  {
    echo "<!-- bench/preview.sh begin: written by bench/preview.sh --update, not by hand -->"
    echo
    echo "Counted by \`bench/preview.sh\` on $(date -u +%Y-%m-%d), commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)."
    echo
    echo "| arithmetic | tragora's include file | tragora-preview's scene | × |"
    echo "|---|---:|---:|---:|"
    printf '%s\n' "${rows[@]}" | thousands
    echo
    echo "<!-- bench/preview.sh end -->"
  } > "$work/section.md"
  python3 bench/replace_section.py "$update" bench/preview.sh "$work/section.md"
fi

#!/usr/bin/env bash
# Counts the instructions of a whole 1000-frame run in every build CI makes,
# next to cat writing the same bytes, and prints the ratios.  Instruction
# counts do not depend on the machine's load, so the figures repeat exactly.
#
#   bench/run.sh [--update docs/developing.md] [other-tragora-binary]
#
# With a second binary (for example one built from an older commit) its run
# is counted too, on the same input.  With --update the figures also replace
# the tables between the marker comments "<!-- bench/run.sh begin -->" and
# "<!-- bench/run.sh end -->" of the file given, and bench/preview.sh does the
# same for its own markers, so that the document shows what was counted.
#
# The x86-64 builds run under callgrind.  Valgrind emulates the x87 with 53
# bits, so under it the shipped build's start-up check would pick the
# software arithmetic: the native figure comes from bench/'s copy that skips
# the check (tragora_unprobed), the software figure from the shipped tool.  The
# builds for the other machines are static, as CI builds them.  The 32-bit
# x86 one runs under callgrind too.  Valgrind cannot run the aarch64 and
# 32-bit ARM builds here: they run under qemu-user with one guest
# instruction per translation block and every block logged (-singlestep -d
# nochain,exec), which counts executed instructions; one x86-64 binary
# counted both ways shows that the two counts agree.  Counts of different
# instruction sets compare the work of each, not its time.
#
# cat runs in the C.UTF-8 locale: a user's console runs a UTF-8 locale, and
# C.UTF-8 is the one every Debian system has, so cat pays what it pays for
# a user (setlocale reads the locale's files at start-up) and the figure
# repeats on any machine.  In the plain C locale cat costs about half as
# much; that figure is printed too.  tragora sets no locale, so its counts
# are the same in any.
set -euo pipefail
# The file to update, named from where the script is started.
update=
if [ "${1:-}" = --update ]; then
  update=$(realpath "${2:?bench: --update needs a file}")
  shift 2
fi
cd "$(dirname "$0")/.."
command -v valgrind >/dev/null || { echo "bench: needs valgrind (apt-get install valgrind)" >&2; exit 1; }
jobs=${BENCH_JOBS:-4}
other_bin=${1:-}

# Configures and builds tragora in build dir $1 with the other options given.
build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
  cmake --build "$dir" --target tragora -j"$jobs" >/dev/null
}
# A static cross build: build dir, compiler triplet.
cross() {
  build "$1" -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR="${2%%-*}" \
    -DCMAKE_CXX_COMPILER="$2-g++" -DCMAKE_EXE_LINKER_FLAGS=-static
}


# Two programs: the tool as shipped, and bench/'s copy that skips the x87
# probe.  Under valgrind the x87 has only 53 bits, so the shipped tool
# computes in the software arithmetic there (what aarch64, ARM and 32-bit x86
# run); the copy counts the long double path that x86-64 runs outside
# valgrind.  bench/ needs Google Benchmark (apt-get install libbenchmark-dev).
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTRAGORA_BENCH=ON >/dev/null
cmake --build build-bench --target tragora tragora_unprobed -j"$jobs" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 11 control points of 100 frames: 10 segments, 1000 positions.
for k in $(seq 0 10); do
  echo "$((k * 3)).25 $((k % 4)).5 -$((k * 7)).125   1.5 -2.25 0.75   100"
done > "$work/path.txt"
# 100 control points of 10 frames with seven decimals (more digits than a
# float holds): the job where reading counts, 6,883 bytes, 999 positions.
awk 'BEGIN { for (k = 0; k < 100; k++) { a = k * 0.3
  printf "%.7f %.7f %.7f   %.7f %.7f %.7f   10\n", 5 * cos(a), k * 0.1, 5 * sin(a) + k * 0.05,
    -1.5 * sin(a), 0.1, 1.5 * cos(a) } }' > "$work/points100.txt"

# Instructions of one command, its standard output into file $1, counted by
# callgrind, in locale $LOCALE.
count() {
  local out=$1
  shift
  LC_ALL=${LOCALE:-C.UTF-8} valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" \
    2>"$work/vg.txt" >"$out" || true
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/vg.txt"
}
# The same under qemu-user ($1 its name) for a build of another machine (a
# complete run ends with status 1, so the status is not checked here either).
count_qemu() {
  local emulator=$1
  shift
  { "$emulator" -singlestep -d nochain,exec -D /dev/fd/3 "$@" 3>&1 >/dev/null 2>/dev/null || true; } |
    grep -c '^Trace'
}

x87=$(count /dev/null build-bench/bench/tragora_unprobed "$work/path.txt" "$work/x87.inc")
soft=$(count /dev/null build-bench/tragora "$work/path.txt" "$work/path.inc")
cmp -s "$work/path.inc" "$work/x87.inc" || { echo "bench: the two x86-64 builds differ" >&2; exit 1; }
# The tool needs only the C library; the C++ runtime's loading alone would
# cost more than the run (an exception cleanup in the generator pulls it in).
if ldd build-bench/tragora | grep -q 'libstdc++'; then
  echo "bench: tragora links the C++ runtime" >&2
  exit 1
fi
size=$(wc -c < "$work/path.inc")
catc=$(count "$work/copy.inc" cat "$work/path.inc")
catplain=$(LOCALE=C count /dev/null cat "$work/path.inc")
cmp -s "$work/path.inc" "$work/copy.inc" || { echo "bench: cat did not copy the file" >&2; exit 1; }
line() { awk -v n="$1" -v a="$2" -v b="$catc" 'BEGIN { printf "%-52s %10d  %5.2f x cat\n", n, a, a / b }'; }
# The rows of the tables that --update writes: the runs beside cat, and the
# options beside cat of their bytes and the plain run.
runs=()
options=()
longest=()
# A row of the first table: what ran, its arithmetic, its count, and the
# count of the cat it is compared with (cat of the same bytes by default).
row() {
  runs+=("$(awk -v n="$1" -v m="$2" -v a="$3" -v b="${4:-$catc}" \
    'BEGIN { printf "| %s | %s | %d | %.2f |", n, m, a, a / b }')")
}
line "cat of the same $size bytes (C.UTF-8)" "$catc"
line "cat in the C locale" "$catplain"
line "tragora, x86-64 (long double), callgrind" "$x87"
row "\`cat\` of the same $size bytes, locale C.UTF-8" "" "$catc"
row "\`cat\` in the C locale" "" "$catplain"
row "x86-64" "x87 \`long double\`" "$x87"
# The usual run again: the include file is there from the run before, so
# the tool checks that it is one of its own before writing over it.
over=$(count /dev/null build-bench/bench/tragora_unprobed "$work/path.txt" "$work/x87.inc")
line "the same, writing over its include file" "$over"
line "tragora, x86-64 software arithmetic, callgrind" "$soft"
row "x86-64, writing over the include file of the run before" "x87 \`long double\`" "$over"
row "x86-64, software arithmetic (the tool under valgrind, whose x87 has 53 bits)" software "$soft"
# The 100-point job beside cat of its own include file.
n100=$(count /dev/null build-bench/bench/tragora_unprobed "$work/points100.txt" "$work/points100.inc")
cat100=$(count /dev/null cat "$work/points100.inc")
line "cat of the 100-point job's $(wc -c < "$work/points100.inc") bytes" "$cat100"
awk -v n="tragora, 100 control points, x86-64, callgrind" -v a="$n100" -v b="$cat100" \
  'BEGIN { printf "%-52s %10d  %5.2f x its cat\n", n, a, a / b }'
row "x86-64, 100 control points of 10 frames, seven decimals each ($(wc -c < "$work/points100.txt") bytes to read; × \`cat\` of its $(wc -c < "$work/points100.inc") bytes)" \
  "x87 \`long double\`" "$n100" "$cat100"

# The longest path, the most frames an include file holds: 327 control
# points of 100 frames and a last segment of 67, 32,767 positions (the
# coordinates kept below 1000, as in the 1000-frame run).  Its instructions
# per frame beside the 1000-frame run's, new and writing over its include.
awk 'BEGIN { for (k = 0; k <= 328; k++)
  printf "%d.25 %d.5 -%d.125   1.5 -2.25 0.75   %d\n", k * 3 % 300, k % 4, k * 7 % 700,
    k < 327 ? 100 : k == 327 ? 67 : 0 }' > "$work/longest.txt"
nlong=$(count /dev/null build-bench/bench/tragora_unprobed "$work/longest.txt" "$work/longest.inc")
overlong=$(count /dev/null build-bench/bench/tragora_unprobed "$work/longest.txt" "$work/longest.inc")
framelong=$(grep -c '#case' "$work/longest.inc")
# (No cat beside it: cat's instructions hardly grow with the file, its
# copying is the kernel's.)
for row in "x86-64, new include:$nlong:$x87" "x86-64, writing over it:$overlong:$over"; do
  IFS=: read -r name n base <<<"$row"
  awk -v name="tragora, $framelong frames, $name" -v a="$n" -v f="$framelong" -v b="$base" \
    'BEGIN { printf "%-52s %10d  %6.1f a frame, %4.2f x the 1000-frame run%s\n",
      name, a, a / f, (a / f) / (b / 1000), "'"'"'s" }'
  longest+=("$(awk -v name="$name" -v a="$n" -v f="$framelong" -v b="$base" \
    'BEGIN { printf "| %s | %d | %.0f | %.2f |", name, a, a / f, (a / f) / (b / 1000) }')")
done

# The options, in both x86-64 arithmetics: beside cat of the include file
# each writes (--motion's is about three times longer) and beside the plain
# run of the same arithmetic.
for opts in --motion --even-speed "--motion --even-speed" --orient "--motion --orient"; do
  for build in "x87 build-bench/bench/tragora_unprobed $x87" "software build-bench/tragora $soft"; do
    set -- $build
    rm -f "$work/opt.inc"
    # shellcheck disable=SC2086 # the options are words
    n=$(count /dev/null "$2" "$work/path.txt" "$work/opt.inc" $opts)
    c=$(count /dev/null cat "$work/opt.inc")
    awk -v name="tragora $opts, x86-64 $1" -v a="$n" -v c="$c" -v p="$3" -v b="$(wc -c < "$work/opt.inc")" \
      'BEGIN { printf "%-52s %10d  %5.2f x cat of its %d bytes, %4.2f x the plain run\n", name, a, a / c, b, a / p }'
    [ "$1" = x87 ] && arith="x87 \`long double\`" || arith=software
    options+=("$(awk -v o="$opts" -v m="$arith" -v a="$n" -v c="$c" -v p="$3" -v b="$(wc -c < "$work/opt.inc")" \
      'BEGIN { printf "| `%s` (%d bytes) | %s | %d | %.2f | %.2f |", o, b, m, a, a / c, a / p }')")
  done
done

# The two-word 128-bit integers of compilers without __int128 (MSVC, 32-bit
# targets), on x86-64.
build build-bench-soft-two-word "-DCMAKE_CXX_FLAGS=-DTRAGORA_SOFT_EXT -DTRAGORA_NO_INT128"
n=$(count /dev/null build-bench-soft-two-word/tragora "$work/path.txt" "$work/two.inc")
cmp -s "$work/path.inc" "$work/two.inc" || { echo "bench: the two-word build wrote another file" >&2; exit 1; }
line "tragora, x86-64 software, two-word 128-bit, callgrind" "$n"
row "x86-64, software with two-word 128-bit integers (no \`__int128\`, as MSVC)" "software, two-word" "$n"
# One static binary counted both ways shows that qemu's count is callgrind's.
if command -v qemu-x86_64 >/dev/null; then
  build build-bench-soft-static -DCMAKE_CXX_FLAGS=-DTRAGORA_SOFT_EXT -DCMAKE_EXE_LINKER_FLAGS=-static
  a=$(count /dev/null build-bench-soft-static/tragora "$work/path.txt" "$work/static.inc")
  rm -f "$work/static.inc" # both runs write a new file
  b=$(count_qemu qemu-x86_64 build-bench-soft-static/tragora "$work/path.txt" "$work/static.inc")
  line "tragora, x86-64 software, static, callgrind" "$a"
  line "the same binary under qemu-x86_64" "$b"
  row "x86-64, software, static, counted by callgrind" software "$a"
  row "the same binary counted by qemu-x86_64" software "$b"
fi

# The other machines CI builds for, where their compiler and emulator exist.
for target in "aarch64-linux-gnu qemu-aarch64 aarch64" "i686-linux-gnu callgrind i686" \
    "arm-linux-gnueabihf qemu-arm arm"; do
  set -- $target
  if ! command -v "$1-g++" >/dev/null || { [ "$2" != callgrind ] && ! command -v "$2" >/dev/null; }; then
    echo "bench: no $1-g++ or $2: $3 not counted" >&2
    continue
  fi
  cross "build-bench-$3" "$1"
  if [ "$2" = callgrind ]; then
    n=$(count /dev/null "build-bench-$3/tragora" "$work/path.txt" "$work/$3.inc")
  else
    n=$(count_qemu "$2" "build-bench-$3/tragora" "$work/path.txt" "$work/$3.inc")
  fi
  cmp -s "$work/path.inc" "$work/$3.inc" || { echo "bench: the $3 build wrote another file" >&2; exit 1; }
  line "tragora, $3 (software arithmetic), $2" "$n"
  case $3 in
    aarch64) row "aarch64 (also the arithmetic of Apple Silicon), qemu" software "$n" ;;
    i686) row "32-bit x86 (i686), callgrind" "software, two-word" "$n" ;;
    arm) row "32-bit ARM (armhf), qemu" "software, two-word" "$n" ;;
  esac
done

if [ -n "$other_bin" ]; then
  other=$(count /dev/null "$other_bin" "$work/path.txt" "$work/other.inc")
  cmp -s "$work/path.inc" "$work/other.inc" && same=same || same=OTHER
  line "$other_bin ($same include file)" "$other"
fi

# Counts with a comma every three digits, as the documents write them.
thousands() { sed -E ':a; s/([0-9])([0-9]{3})([^0-9]|$)/\1,\2\3/; ta'; }

# The tables, between the markers of the file given with --update.
if [ -n "$update" ]; then
  {
    echo "<!-- bench/run.sh begin: written by bench/run.sh --update, not by hand -->"
    echo
    echo "Counted by \`bench/run.sh\` on $(date -u +%Y-%m-%d), commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)."
    echo
    echo "| run | arithmetic | instructions | × \`cat\` |"
    echo "|---|---|---:|---:|"
    printf '%s\n' "${runs[@]}" | thousands
    echo
    echo "| the longest path, $framelong frames | instructions | a frame | × a frame of the 1000-frame run |"
    echo "|---|---:|---:|---:|"
    printf '%s\n' "${longest[@]}" | thousands
    echo
    echo "| options | arithmetic | instructions | × \`cat\` of its bytes | × the plain run |"
    echo "|---|---|---:|---:|---:|"
    printf '%s\n' "${options[@]}" | thousands
    echo
    echo "<!-- bench/run.sh end -->"
  } > "$work/section.md"
  python3 bench/replace_section.py "$update" bench/run.sh "$work/section.md"
  bench/preview.sh --update "$update"
fi

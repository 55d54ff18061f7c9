#!/usr/bin/env bash
# What a scene meets in POV-Ray when the include file is not a path: the
# include left by a failed run stops the render with the run's message, and
# one cut off while written in place stops it with the mark's message.
#
# usage: failed_include.sh path/to/tragora control-points.txt
# Exits 77 (skipped) when povray is not installed.
. "$(dirname "$0")/common.sh" 2 "$@"
tragora=$(realpath "$1")
points=$(realpath "$2")
cd "$work" || exit 1
run() { ${TRAGORA_EMULATOR:-} "$tragora" "$@"; }
fail=0

printf '#declare HERMITE_FRAME = 0;\n#include "path.inc"\nsphere { HERMITE_VEC, 1 }\n' >scene.pov
run "$points" path.inc
[ $? = 1 ] || { echo "FAIL: the first run"; exit 1; }
whole=$(cat path.inc)

printf '0 0 0 a 0 0 3\n' >bad.txt
run bad.txt path.inc 2>err.txt
[ $? = 0 ] || { echo "FAIL: the bad input was not refused"; fail=1; }
stops_with "tragora: $(cat err.txt)" || fail=1

# The mark in place of the header, as a kill during an in-place write leaves it.
mark='#error "tragora: being written, or cut off while written"'
header=$(head -n 1 <<<"$whole")
printf '%-*s\n' "${#header}" "$mark" >path.inc
tail -n +2 <<<"$whole" | head -n 12 >>path.inc
stops_with "tragora: being written, or cut off while written" || fail=1
# ... which the next run takes for its own.
run "$points" path.inc
[ $? = 1 ] && [ "$(cat path.inc)" = "$whole" ] || { echo "FAIL: the cut-off file was not replaced"; fail=1; }
[ $fail = 0 ] && echo "both stop the render with their message"
exit $fail

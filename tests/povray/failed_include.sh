#!/usr/bin/env bash
# What a scene meets in POV-Ray when the include file is not a path: the
# include left by a failed run stops the render with the run's message, and
# one cut off while written in place stops it with the mark's message.
#   failed_include.sh TRAGORA CONTROL-POINTS
set -u
tragora=$(realpath "$1")
points=$(realpath "$2")
command -v povray >/dev/null || { echo "povray is not installed: skipped"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
run() { ${TRAGORA_EMULATOR:-} "$tragora" "$@"; }
fail=0

# Renders scene.pov (frame 0 of path.inc) and checks that POV-Ray stopped
# with the message $1, its line breaks and indents taken out.
expect_stop() {
  povray -D +Iscene.pov +Oscene.png +W8 +H8 >render.log 2>&1
  local said
  said=$(tr -s ' \n' '  ' <render.log)
  if [[ $said != *"Parse halted by #error directive: $1"* ]] || [ -e scene.png ]; then
    echo "FAIL: POV-Ray did not stop with: $1"
    cat render.log
    fail=1
  fi
}

printf '#declare HERMITE_FRAME = 0;\n#include "path.inc"\nsphere { HERMITE_VEC, 1 }\n' >scene.pov
run "$points" path.inc
[ $? = 1 ] || { echo "FAIL: the first run"; exit 1; }
whole=$(cat path.inc)

printf '0 0 0 a 0 0 3\n' >bad.txt
run bad.txt path.inc 2>err.txt
[ $? = 0 ] || { echo "FAIL: the bad input was not refused"; fail=1; }
expect_stop "tragora: $(cat err.txt)"

# The mark in place of the header, as a kill during an in-place write leaves it.
mark='#error "tragora: being written, or cut off while written"'
header=$(head -n 1 <<<"$whole")
printf '%-*s\n' "${#header}" "$mark" >path.inc
tail -n +2 <<<"$whole" | head -n 12 >>path.inc
expect_stop "tragora: being written, or cut off while written"
# ... which the next run takes for its own.
run "$points" path.inc
[ $? = 1 ] && [ "$(cat path.inc)" = "$whole" ] || { echo "FAIL: the cut-off file was not replaced"; fail=1; }
[ $fail = 0 ] && echo "both stop the render with their message"
exit $fail

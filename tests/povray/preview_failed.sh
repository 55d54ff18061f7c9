#!/usr/bin/env bash
# The scene a failed tragora-preview run leaves in place of its scene stops
# the render with the run's message, and the next run takes it for its own.
#
# usage: preview_failed.sh path/to/tragora-preview control-points.txt
# Exits 77 (skipped) when povray is not installed.
. "$(dirname "$0")/common.sh" 2 "$@"
preview=$(realpath "$1")
points=$(realpath "$2")
cd "$work" || exit 1
run() { ${TRAGORA_EMULATOR:-} "$preview" "$@"; }
fail=0

cp "$points" path.txt
run path.txt scene.pov
[ $? = 1 ] || { echo "FAIL: the first run"; exit 1; }
whole=$(cat scene.pov)
printf '0 0 0 a 0 0 3\n' >bad.txt
run bad.txt scene.pov 2>err.txt
[ $? = 0 ] || { echo "FAIL: the bad input was not refused"; fail=1; }
stops_with "tragora-preview: $(cat err.txt)" || fail=1
run path.txt scene.pov
[ $? = 1 ] && [ "$(cat scene.pov)" = "$whole" ] || { echo "FAIL: the failed run's scene was not replaced"; fail=1; }
[ $fail = 0 ] && echo "the failed run's scene stops the render with its message"
exit $fail

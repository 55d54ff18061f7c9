#!/usr/bin/env bash
# A Windows build of tragora-preview: the scene's first line names a scene
# with a blank in POV-Ray's double quotes, as POV-Ray's own command line
# takes it, and the scene is CR LF text; a failed run leaves a scene that
# stops the render with the reason.  Runs the build under $TRAGORA_EMULATOR
# (wine).
#
# usage: preview.sh path/to/tragora-preview.exe points.txt
set -u
preview=$(realpath "$1")
points=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$points" "my path.txt"
failed=0
fail() { echo "$*"; failed=1; }
${TRAGORA_EMULATOR:-} "$preview" "my path.txt" </dev/null
status=$?
[ "$status" = 1 ] || fail "tragora-preview.exe: status $status"
first=$(head -1 "my path_preview.pov" | tr -d '\r')
case $first in
  *'render it with: povray -D +W800 +H600 +A +I"my path_preview.pov"') ;;
  *) fail "first line: $first" ;;
esac
! grep -q $'[^\r]$' "my path_preview.pov" || fail "the scene is not CR LF text"
printf '0 0 0 a 0 0 3\n' > "my path.txt"
${TRAGORA_EMULATOR:-} "$preview" "my path.txt" </dev/null 2>err.txt
status=$?
[ "$status" = 0 ] || fail "a bad input: status $status"
grep -q "^#error \"tragora-preview: $(tr -d '\r' < err.txt | sed 's/"/\\\\"/g')\"" \
  <(tr -d '\r' < "my path_preview.pov") || fail "failed run's scene: $(cat "my path_preview.pov")"
[ $failed = 0 ] && echo "the Windows preview names its scene for POV-Ray and leaves a failed run's"
exit $failed

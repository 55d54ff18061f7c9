#!/usr/bin/env bash
# The scene a failed tragora-preview run leaves in place of its scene stops
# the render with the run's message, and the next run takes it for its own.
#   preview_failed.sh TRAGORA-PREVIEW CONTROL-POINTS
set -u
preview=$(realpath "$1")
points=$(realpath "$2")
command -v povray >/dev/null || { echo "povray is not installed: skipped"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
export HOME=$dir # no user configuration of POV-Ray
run() { ${TRAGORA_EMULATOR:-} "$preview" "$@"; }
fail=0

cp "$points" path.txt
run path.txt scene.pov
[ $? = 1 ] || { echo "FAIL: the first run"; exit 1; }
whole=$(cat scene.pov)
printf '0 0 0 a 0 0 3\n' >bad.txt
run bad.txt scene.pov 2>err.txt
[ $? = 0 ] || { echo "FAIL: the bad input was not refused"; fail=1; }
povray -D +Iscene.pov +Oscene.png +W8 +H8 >render.log 2>&1
said=$(tr -s ' \n' '  ' <render.log)
if [[ $said != *"Parse halted by #error directive: tragora-preview: $(cat err.txt)"* ]] ||
    [ -e scene.png ]; then
  echo "FAIL: POV-Ray did not stop with: tragora-preview: $(cat err.txt)"
  cat render.log
  fail=1
fi
run path.txt scene.pov
[ $? = 1 ] && [ "$(cat scene.pov)" = "$whole" ] || { echo "FAIL: the failed run's scene was not replaced"; fail=1; }
[ $fail = 0 ] && echo "the failed run's scene stops the render with its message"
exit $fail

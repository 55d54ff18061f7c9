#!/usr/bin/env bash
# Proves an include file in POV-Ray itself: tragora writes it, POV-Ray parses
# it for the first, a middle and the last frame and must see the HERMITE_VEC
# that the file declares for that frame; one frame past the end must stop the
# parse with the file's own error.
#
# usage: check_path.sh path/to/tragora control-points.txt
# Exits 77 (skipped) when povray is not installed.
. "$(dirname "$0")/common.sh" 2 "$@"
tragora=$(realpath "$1")
points=$(realpath "$2")
cd "$work" || exit 1

${TRAGORA_EMULATOR:-} "$tragora" "$points" path.inc
status=$?
[ "$status" = 1 ] || { echo "tragora ended with status $status"; exit 1; }
frames=$(grep -c '#case' path.inc)

cat > probe.pov <<'POV'
#version 3.7;
#include "path.inc"
#debug concat("HERMITE_VEC=<", str(HERMITE_VEC.x, 0, 6), ",", str(HERMITE_VEC.y, 0, 6), ",",
              str(HERMITE_VEC.z, 0, 6), ">\n")
camera { location <0, 0, -5> look_at 0 }
sphere { 0, 1 pigment { rgb 1 } }
POV

# Parses probe.pov at frame $1 and renders it at 4 x 4 pixels; prints all POV-Ray says.
parse_frame() {
  povray +Iprobe.pov -F -D +W4 +H4 -GS -GR -GW "Declare=HERMITE_FRAME=$1" 2>&1
}

failed=0
for k in 0 $((frames / 2)) $((frames - 1)); do
  want=$(grep -A1 -x "    #case ($k)" path.inc | sed -n 's/^ *#declare HERMITE_VEC = \(<.*>\);$/\1/p')
  got=$(parse_frame "$k" | sed -n 's/^HERMITE_VEC=//p')
  if [ -z "$want" ] || [ "$got" != "$want" ]; then
    echo "frame $k: the file declares '$want', POV-Ray sees '$got'"
    failed=1
  else
    echo "frame $k: $got"
  fi
done

out=$(parse_frame "$frames")
status=$?
if [ "$status" = 0 ] || ! echo "$out" | tr -s ' \n' '  ' | grep -q 'Invalid Hermite Frame'; then
  echo "frame $frames (one past the end) did not stop with Invalid Hermite Frame:"
  echo "$out"
  failed=1
else
  echo "frame $frames: Invalid Hermite Frame"
fi
exit $failed

#!/usr/bin/env bash
# The scene recipes of the animators' guide (README.md, man page), each
# parsed by POV-Ray itself: frame numbers from frame_number and from clock,
# a still image, camera and look_at from two include files, a look-ahead,
# and a long path in two include files.
#
# usage: guide_scenes.sh path/to/tragora examples-directory
# Exits 77 (skipped) when povray is not installed.
set -u
tragora=$(realpath "$1")
examples=$(realpath "$2")
command -v povray >/dev/null || { echo "povray is not installed: skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export HOME=$work

run() { ${TRAGORA_EMULATOR:-} "$tragora" "$@" || [ $? = 1 ] || { echo "tragora $*: failed"; exit 1; }; }
# The vector the include file $1 declares for frame $2.
vec() { grep -A1 -x "    #case ($2)" "$1" | sed -n 's/^ *#declare HERMITE_VEC = <\(.*\)>;$/\1/p'; }
# Parses scene $1 with the further options given; prints POV-Ray's messages.
parse() {
  local scene=$1
  shift
  povray "+I$scene" -F -D +W4 +H4 -GS -GR "$@" 2>&1
}
# What the scene printed with #debug as "NAME=x,y,z".
seen() { echo "$1" | sed -n "s/^$2=//p"; }
vdebug() { echo "#debug concat(\"$1=\", str($2.x, 0, 6), \",\", str($2.y, 0, 6), \",\", str($2.z, 0, 6), \"\\n\")"; }
failed=0
expect() { # what, wanted, got
  if [ "$2" != "$3" ]; then
    echo "$1: wanted '$2', POV-Ray gave '$3'"
    failed=1
  fi
}
stops() { # what, output: POV-Ray must have stopped with Invalid Hermite Frame
  echo "$2" | tr -s ' \n' '  ' | grep -q 'Invalid Hermite Frame' ||
    { echo "$1: did not stop with Invalid Hermite Frame"; failed=1; }
}

run "$examples/figure8.txt" path.inc
n=$(grep -c '#case' path.inc) # 101: frames 0 to 100

# frame_number with +KFI0 +KFF<n-1>: every frame is in the file, the last too.
{ echo '#declare HERMITE_FRAME = frame_number;'; echo '#include "path.inc"'; vdebug V HERMITE_VEC; } > byframe.pov
for k in 0 $((n - 1)); do
  out=$(parse byframe.pov +KFI0 "+KFF$((n - 1))" "+SF$k" "+EF$k")
  expect "frame_number, frame $k" "$(vec path.inc "$k")" "$(seen "$out" V)"
done
# +KFF<n>: its last frame is not in the file.
stops "frame_number with +KFF$n" "$(parse byframe.pov +KFI0 "+KFF$n" "+SF$n" "+EF$n")"
# POV-Ray's own frame numbers start at 1: frame 0 is then never rendered.
out=$(parse byframe.pov +KFF3 +SF1 +EF1)
expect "default first frame" "$(vec path.inc 1)" "$(seen "$out" V)"
# A still image is frame 0.
expect "still image" "$(vec path.inc 0)" "$(seen "$(parse byframe.pov)" V)"

# From clock (0 to 1 over the animation): int(clock * (n - 1) + 0.5) hits
# every frame; clock * n runs one past the end.
{ echo "#declare HERMITE_FRAME = int(clock * ($n - 1) + 0.5);"; echo '#include "path.inc"'; vdebug V HERMITE_VEC; } > byclock.pov
for k in 0 37 $((n - 1)); do
  out=$(parse byclock.pov +KFI0 "+KFF$((n - 1))" "+SF$k" "+EF$k")
  expect "clock, frame $k" "$(vec path.inc "$k")" "$(seen "$out" V)"
done
{ echo "#declare HERMITE_FRAME = int(clock * $n);"; echo '#include "path.inc"'; } > clockn.pov
stops "clock * $n at the last frame" "$(parse clockn.pov +KFI0 "+KFF$((n - 1))" "+SF$((n - 1))" "+EF$((n - 1))")"

# Camera and look_at from two include files: copy HERMITE_VEC after each.
run "$examples/orbit.txt" camera.inc
cat > two.pov <<POV
#declare HERMITE_FRAME = frame_number;
#include "camera.inc"
#declare Camera_Pos = HERMITE_VEC;
#include "path.inc"
#declare Look_At = HERMITE_VEC;
$(vdebug C Camera_Pos)
$(vdebug L Look_At)
camera { location Camera_Pos look_at Look_At }
POV
out=$(parse two.pov +KFI0 +KFF100 +SF40 +EF40)
expect "camera" "$(vec camera.inc 40)" "$(seen "$out" C)"
expect "look_at" "$(vec path.inc 40)" "$(seen "$out" L)"

# A look-ahead for the heading: the next frame's position, kept on the last.
cat > ahead.pov <<POV
#declare HERMITE_FRAME = min(frame_number + 1, $n - 1);
#include "path.inc"
#declare Ahead = HERMITE_VEC;
#declare HERMITE_FRAME = frame_number;
#include "path.inc"
$(vdebug A Ahead)
$(vdebug V HERMITE_VEC)
POV
out=$(parse ahead.pov +KFI0 "+KFF$((n - 1))" +SF10 +EF10)
expect "look-ahead" "$(vec path.inc 11)" "$(seen "$out" A)"
expect "look-ahead's own frame" "$(vec path.inc 10)" "$(seen "$out" V)"
out=$(parse ahead.pov +KFI0 "+KFF$((n - 1))" "+SF$((n - 1))" "+EF$((n - 1))")
expect "look-ahead on the last frame" "$(vec path.inc $((n - 1)))" "$(seen "$out" A)"

# A long path in two files: the second starts on the first one's last point,
# and takes over from the frame after it.
printf '0 0 0  6 0 0  600\n6 0 0  6 0 0  257\n12 0 0  6 0 0  0\n' > part1.txt
printf '12 0 0  6 0 0  600\n18 0 0  6 0 0  301\n24 0 0  6 0 0  0\n' > part2.txt
run part1.txt part1.inc
run part2.txt part2.inc
n1=$(grep -c '#case' part1.inc) # 600 or so, and 257: 256 steps end exactly on the point
cat > long.pov <<POV
#if (frame_number < $n1)
  #declare HERMITE_FRAME = frame_number;
  #include "part1.inc"
#else
  #declare HERMITE_FRAME = frame_number - ($n1 - 1);
  #include "part2.inc"
#end
$(vdebug V HERMITE_VEC)
POV
expect "part 1, last frame" "$(vec part1.inc $((n1 - 1)))" "$(seen "$(parse long.pov +KFI0 +KFF1999 "+SF$((n1 - 1))" "+EF$((n1 - 1))")" V)"
expect "part 2, first frame" "$(vec part2.inc 1)" "$(seen "$(parse long.pov +KFI0 +KFF1999 "+SF$n1" "+EF$n1")" V)"
expect "the shared point" "$(vec part1.inc $((n1 - 1)))" "$(vec part2.inc 0)"

[ $failed = 0 ] && echo "every recipe of the guide parses as it says"
exit $failed

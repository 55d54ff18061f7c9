#!/usr/bin/env bash
# The scene recipes of the animators' guide (docs/guide.md, man page), each
# parsed by POV-Ray itself: frame numbers from frame_number and from clock
# (for a loop too, with and without +KC), a still image, camera and look_at
# from two include files, a heading from --motion, a sharp corner that
# does not stop, a stop and a start without a surge with a hold between, and
# a long path in two include files with even spacing; and the names with
# letters outside ASCII that POV-Ray cannot open.
#
# usage: guide_scenes.sh path/to/tragora examples-directory
# Exits 77 (skipped) when povray is not installed.
. "$(dirname "$0")/common.sh" 2 "$@"
tragora=$(realpath "$1")
examples=$(realpath "$2")
cd "$work" || exit 1

run() { ${TRAGORA_EMULATOR:-} "$tragora" "$@" || [ $? = 1 ] || { echo "tragora $*: failed"; exit 1; }; }
# The vector the include file $1 declares for frame $2.
vec() { grep -A1 -x "    #case ($2)" "$1" | sed -n 's/^ *#declare HERMITE_VEC = <\(.*\)>;$/\1/p'; }
# Parses scene $1 with the further options given; prints POV-Ray's messages.
parse() {
  local scene=$1
  shift
  povray "+I$scene" -F -D +W4 +H4 -GS -GR "$@" 2>&1
}
# The same with the frame number after the name, "NAMEk=x,y,z", for a run of frames.
fdebug() { echo "#debug concat(\"$1\", str(frame_number, 0, 0), \"=\", str($2.x, 0, 6), \",\", str($2.y, 0, 6), \",\", str($2.z, 0, 6), \"\\n\")"; }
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

# Vectors $2 and $3 ("x,y,z") within $4 of each other in every coordinate.
close() {
  awk -v a="$2" -v b="$3" -v tol="$4" 'BEGIN {
    n = split(a, p, ","); m = split(b, q, ",")
    if (n != 3 || m != 3) exit 1
    for (i = 1; i <= 3; i++) { d = p[i] - q[i]; if (d < -tol || d > tol) exit 1 }
  }' || { echo "$1: wanted '$2' within $4, got '$3'"; failed=1; }
}
# The difference $1 - $2 of two vectors "x,y,z", with six decimals.
minus() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, p, ","); split(b, q, ","); printf "%.6f,%.6f,%.6f", p[1] - q[1], p[2] - q[2], p[3] - q[3] }'; }
# The distance between two vectors "x,y,z".
dist() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, p, ","); split(b, q, ","); printf "%.6f", sqrt((p[1] - q[1])^2 + (p[2] - q[2])^2 + (p[3] - q[3])^2) }'; }

# The quick start's figure eight is a loop: its last frame is frame 0 again
# (to a millionth), so an animation of it stops one frame before.
close "figure8's last frame" "$(vec path.inc 0)" "$(vec path.inc $((n - 1)))" 0.000002

# A loop from the clock: N is the number of frames rendered, one fewer than
# the file holds.  With +KC the clock stops one frame short of 1 and the
# frame is int(clock * N + 0.5); without it, int(clock * (N - 1) + 0.5).
# Either way every frame 0 to N - 1 is shown once, in order.  The loop is
# four points on a circle of radius 10 with the circle rule's tangents,
# 4 tan(pi / 8) 10 = 16.568542, so the middle of every arc (frames 3, 9, 15,
# 21) lies on the circle.
printf '%s\n' '10 0 0  0 0 16.568542  6' '0 0 10  -16.568542 0 0  6' \
  '-10 0 0  0 0 -16.568542  6' '0 0 -10  16.568542 0 0  7' '10 0 0  0 0 16.568542  0' > loop.txt
run loop.txt loop.inc
loop_n=$(grep -c '#case' loop.inc) # 25
N=$((loop_n - 1))
all=$(seq -s ' ' 0 $((N - 1)))
# The two animations render side by side (POV-Ray spends most of a frame
# between frames).
options=(+KC -KC)
recipes=("int(clock * $N + 0.5)" "int(clock * ($N - 1) + 0.5)")
for i in 0 1; do
  {
    echo "#declare HERMITE_FRAME = ${recipes[i]};"
    echo '#include "loop.inc"'
    echo '#debug concat("H=", str(HERMITE_FRAME, 0, 0), "\n")'
    echo '#debug concat("R", str(frame_number, 0, 0), "=", str(vlength(HERMITE_VEC), 0, 6), "\n")'
  } > "loopclock$i.pov"
  parse "loopclock$i.pov" +KFI0 "+KFF$((N - 1))" "${options[i]}" > "loopclock$i.out" &
done
wait
for i in 0 1; do
  out=$(cat "loopclock$i.out")
  expect "loop from the clock, ${options[i]} and ${recipes[i]}, frames shown" "$all" \
    "$(seen "$out" H | tr '\n' ' ' | sed 's/ $//')"
done
for k in 3 9 15 21; do
  expect "circle rule, middle of an arc (frame $k)" 10.000000 "$(seen "$out" "R$k")"
done

# A sharp corner without a stop (examples/bounce.txt): the ball lands on
# (-4, 0, 0) on frame 24, shown once, and moves on at once.
run "$examples/bounce.txt" bounce.inc
{ echo '#declare HERMITE_FRAME = frame_number;'; echo '#include "bounce.inc"'; fdebug B HERMITE_VEC; } > corner.pov
out=$(parse corner.pov +KFI0 +KFF86 +SF23 +EF26)
expect "corner, frame 24" "-4.000000,0.000000,0.000000" "$(seen "$out" B24)"
for k in 23 24 25; do
  step=$(dist "$(seen "$out" "B$k")" "$(seen "$out" "B$((k + 1))")")
  awk -v s="$step" 'BEGIN { exit !(s > 0.4 && s < 0.55) }' ||
    { echo "corner: the step from frame $k is $step, not about 0.5"; failed=1; }
done
# With --motion the distance grows by the step between frames across the
# corner too, and the speed on the corner is the one the ball leaves with.
${TRAGORA_EMULATOR:-} "$tragora" --motion "$examples/bounce.txt" bounce.inc || [ $? = 1 ] ||
  { echo "tragora --motion bounce.txt: failed"; exit 1; }
{ echo '#declare HERMITE_FRAME = frame_number;'; echo '#include "bounce.inc"'; fdebug B HERMITE_VEC
  echo '#debug concat("D", str(frame_number, 0, 0), "=", str(HERMITE_DIST, 0, 6), ",", str(vlength(HERMITE_VEL), 0, 6), "\n")'; } > corner.pov
out=$(parse corner.pov +KFI0 +KFF86 +SF23 +EF26)
for k in 23 24 25; do
  step=$(dist "$(seen "$out" "B$k")" "$(seen "$out" "B$((k + 1))")")
  awk -v s="$step" -v a="$(seen "$out" "D$k")" -v b="$(seen "$out" "D$((k + 1))")" \
    'BEGIN { split(a, p, ","); split(b, q, ","); d = q[1] - p[1]
             exit !(d > 0.99 * s && d < 1.01 * s && p[2] > 0.85 * s && p[2] < 1.15 * s) }' ||
    { echo "corner: from frame $k HERMITE_DIST and HERMITE_VEL do not follow the step $step"; failed=1; }
done

# A heading from --orient: HERMITE_TURN turns a model built along z onto
# the direction of travel HERMITE_DIR, of length 1, on every frame, the key
# point of the bend and the last frame included; it points the way the path
# goes next (to within the bend of one frame).
runm() { ${TRAGORA_EMULATOR:-} "$tragora" --motion --orient "$@" || [ $? = 1 ] || { echo "tragora --motion --orient $*: failed"; exit 1; }; }
# The vector line $3 (HERMITE_DIR, ...) of frame $2 in the include file $1.
mvec() { grep -A4 -x "    #case ($2)" "$1" | sed -n "s/^ *#declare $3 = <\(.*\)>;\$/\1/p"; }
# The number HERMITE_DIST of frame $2 in the include file $1.
mdist() { grep -A4 -x "    #case ($2)" "$1" | sed -n 's/^ *#declare HERMITE_DIST = \(.*\);$/\1/p'; }
runm "$examples/join_even.txt" open.inc
open_n=$(grep -c '#case' open.inc) # 41
cat > heading.pov <<POV
#include "transforms.inc"
#declare HERMITE_FRAME = frame_number;
#include "open.inc"  // written by tragora --motion --orient
#declare Arrow = cone { 0, 0.2, z, 0 }
object { Arrow transform HERMITE_TURN translate HERMITE_VEC }
#declare Turned = vtransform(z, HERMITE_TURN);
$(vdebug P HERMITE_VEC)
$(vdebug D Turned)
POV
for k in 0 10 20 $((open_n - 1)); do
  out=$(parse heading.pov +KFI0 "+KFF$((open_n - 1))" "+SF$k" "+EF$k")
  expect "heading, frame $k: position" "$(vec open.inc "$k")" "$(seen "$out" P)"
  close "heading, frame $k: the model's z turned onto HERMITE_DIR" "$(mvec open.inc "$k" HERMITE_DIR)" "$(seen "$out" D)" 0.00001
  if [ "$k" -lt $((open_n - 1)) ]; then
    ahead=$(minus "$(vec open.inc $((k + 1)))" "$(vec open.inc "$k")")
    ahead=$(awk -v a="$ahead" 'BEGIN { split(a, p, ","); l = sqrt(p[1]^2 + p[2]^2 + p[3]^2); printf "%.6f,%.6f,%.6f", p[1] / l, p[2] / l, p[3] / l }')
    close "heading, frame $k: the way to the next frame" "$ahead" "$(seen "$out" D)" 0.05
  fi
done

# More than 1000 frames, in two files: the second starts on the first one's
# last point; the first one's last segment has one frame more (101 for 100
# steps), and the second takes over on that last frame.  Along a straight
# line at 0.06 a frame the spacing stays even across the hand-over, which is
# the second file's first point exactly.  Nine segments of 100 fit a part.
# With --motion the direction and the distance run on across the hand-over.
part() { # start, segments: a straight line along x, 6 units a segment
  local k
  for ((k = 0; k <= $2; k++)); do
    local f=100
    [ $k = $(($2 - 1)) ] && f=101
    [ $k = "$2" ] && f=0
    echo "$(($1 + 6 * k)) 0 0  6 0 0  $f"
  done
}
part 0 9 > part1.txt
part 54 6 > part2.txt
run part1.txt part1.inc
run part2.txt part2.inc
n1=$(grep -c '#case' part1.inc) # 901
n2=$(grep -c '#case' part2.inc) # 601
total=$((n1 - 1 + n2))
# The block of the guide, as it stands, for include files written with
# --motion; without the lines marked --motion for include files without.
cat > split.inc <<'POV'
#if (frame_number < N1 - 1)
  #declare HERMITE_FRAME = frame_number;
  #include "part1.inc"
#else
  #declare HERMITE_FRAME = N1 - 1;                      // --motion
  #include "part1.inc"                                  // --motion
  #declare Part1_Length = HERMITE_DIST;                 // --motion
  #declare HERMITE_FRAME = frame_number - (N1 - 1);
  #include "part2.inc"
  #declare HERMITE_DIST = Part1_Length + HERMITE_DIST;  // --motion
#end
POV
{ grep -v -- '--motion' split.inc; fdebug S HERMITE_VEC; } > long.pov
{ cat split.inc; fdebug S HERMITE_VEC; fdebug D HERMITE_DIR;
  echo '#debug concat("L", str(frame_number, 0, 0), "=", str(HERMITE_DIST, 0, 6), "\n")'; } > longm.pov
expect "a part of nine segments" 901 "$n1"
out=$(parse long.pov +KFI0 "+KFF$((total - 1))" "+SF$((n1 - 3))" "+EF$((n1 + 1))" "Declare=N1=$n1")
expect "part 1, its last frame shown" "$(vec part1.inc $((n1 - 2)))" "$(seen "$out" "S$((n1 - 2))")"
expect "the hand-over frame" "54.000000,0.000000,0.000000" "$(seen "$out" "S$((n1 - 1))")"
expect "part 2, its second frame" "$(vec part2.inc 1)" "$(seen "$out" "S$n1")"
for ((k = n1 - 3; k <= n1; k++)); do
  step=$(dist "$(seen "$out" "S$k")" "$(seen "$out" "S$((k + 1))")")
  awk -v s="$step" 'BEGIN { exit !(s > 0.05998 && s < 0.06002) }' ||
    { echo "long path: the step from frame $k is $step, not 0.06"; failed=1; }
done
expect "the last frame" "$(vec part2.inc $((n2 - 1)))" "$(seen "$(parse long.pov +KFI0 "+KFF$((total - 1))" "+SF$((total - 1))" "+EF$((total - 1))" "Declare=N1=$n1")" "S$((total - 1))")"

# With --motion: the direction across the hand-over is the path's, and the
# distance runs on from part 1's length (54) at 0.06 a frame, to the end.
runm part1.txt part1.inc
runm part2.txt part2.inc
for k in $((n1 - 2)) $((n1 - 1)) $n1 $((total - 1)); do
  out=$(parse longm.pov +KFI0 "+KFF$((total - 1))" "+SF$k" "+EF$k" "Declare=N1=$n1")
  close "long path with --motion, frame $k: position" "$(awk -v k=$k 'BEGIN { printf "%.6f,0,0", 0.06 * k }')" "$(seen "$out" "S$k")" 0.0001
  close "long path with --motion, frame $k: direction" "1,0,0" "$(seen "$out" "D$k")" 0.00001
  awk -v d="$(seen "$out" "L$k")" -v k=$k 'BEGIN { w = 0.06 * k; exit !(d != "" && d > w - 0.0005 && d < w + 0.0005) }' ||
    { echo "long path with --motion, frame $k: the distance is '$(seen "$out" "L$k")', not $(awk -v k=$k 'BEGIN { print 0.06 * k }')"; failed=1; }
done

# A stop that brakes evenly, a hold, and an even start from rest round a
# corner, read frame by frame in one parse: segments of 10 steps at 0.4 a
# frame; the braking segment is half its start tangent long (2 units), so the
# speed falls by 0.04 a frame to rest; the hold's first copy has h = 4, so
# the point is shown on 5 frames; the start mirrors the stop.
printf '%s\n' '0 0 0  4 0 0  10' '4 0 0  4 0 0  10' '6 0 0  0 0 0  4' '6 0 0  0 0 0  10' \
  '6 2 0  0 4 0  11' '6 6 0  0 4 0  0' > stop.txt
run stop.txt stop.inc
cat > stop.pov <<'POV'
#for (F, 0, 44)
  #declare HERMITE_FRAME = F;
  #include "stop.inc"
  #debug concat("S", str(F, 0, 0), "=", str(HERMITE_VEC.x, 0, 6), ",", str(HERMITE_VEC.y, 0, 6), ",", str(HERMITE_VEC.z, 0, 6), "\n")
#end
POV
out=$(parse stop.pov)
expect "stop, hold and start: frames" 45 "$(grep -c '#case' stop.inc)"
for ((k = 0; k < 44; k++)); do
  step=$(dist "$(seen "$out" "S$k")" "$(seen "$out" "S$((k + 1))")")
  if [ $k -lt 10 ] || [ $k -ge 34 ]; then want=0.4            # even
  elif [ $k -lt 20 ]; then want=$(awk -v k=$k 'BEGIN { printf "%.2f", 0.38 - 0.04 * (k - 10) }')
  elif [ $k -lt 24 ]; then want=0                            # the hold: frames 20 to 24
  else want=$(awk -v k=$k 'BEGIN { printf "%.2f", 0.02 + 0.04 * (k - 24) }'); fi
  awk -v s="$step" -v w="$want" 'BEGIN { exit !(s > w - 0.00002 && s < w + 0.00002) }' ||
    { echo "stop, hold and start: the step from frame $k is $step, not $want"; failed=1; }
done
for k in 20 24; do expect "the hold, frame $k" "6.000000,0.000000,0.000000" "$(seen "$out" "S$k")"; done

# POV-Ray opens no name with letters outside ASCII, neither with +I nor by
# #include, while a current folder of any name works.
mkdir "Łukasz"
cp part1.inc "Łukasz/łódź.inc"
cp part1.inc "Łukasz/path.inc"
{ echo '#declare HERMITE_FRAME = 3;'; echo '#include "łódź.inc"'; vdebug V HERMITE_VEC; } > "Łukasz/letters.pov"
{ echo '#declare HERMITE_FRAME = 3;'; echo '#include "path.inc"'; vdebug V HERMITE_VEC; } > "Łukasz/ascii.pov"
cp "Łukasz/ascii.pov" "Łukasz/scène.pov"
want=$(vec part1.inc 3)
out=$(cd "Łukasz" && parse ascii.pov)
expect "a current folder with other letters" "$want" "$(seen "$out" V)"
for try in "letters.pov" "scène.pov" "$work/Łukasz/ascii.pov"; do
  out=$(cd "Łukasz" && parse "$try")
  [ -z "$(seen "$out" V)" ] || { echo "POV-Ray opened $try, which the guide says it cannot"; failed=1; }
done

[ $failed = 0 ] && echo "every recipe of the guide parses as it says"
exit $failed

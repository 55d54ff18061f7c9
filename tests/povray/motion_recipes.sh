#!/usr/bin/env bash
# The guide's recipes for --motion and --even-speed (README.md, "Motion along
# the path"), each parsed by POV-Ray itself: a ball that rolls without
# slipping (its turn is the distance over its radius), a camera that looks
# along its travel (Reorient_Trans and Point_At_Trans from transforms.inc
# with HERMITE_DIR, and look_at), and a dolly at an even speed, whose speed
# jumps at a key point where the segments' lengths per frame differ.
#
# usage: motion_recipes.sh path/to/tragora
# Exits 77 (skipped) when povray is not installed.
. "$(dirname "$0")/common.sh" 1 "$@"
tragora=$(realpath "$1")
cd "$work" || exit 1

run() { ${TRAGORA_EMULATOR:-} "$tragora" "$@" || [ $? = 1 ] || { echo "tragora $*: failed"; exit 1; }; }
# Parses scene $1 for frame $2 of $3 frames; prints POV-Ray's messages.
parse() { povray "+I$1" -F -D +W4 +H4 -GS -GR +KFI0 "+KFF$(($3 - 1))" "+SF$2" "+EF$2" 2>&1; }
failed=0
# Fails unless the vectors (or numbers) $2 and $3 agree to within $4.
close() {
  awk -v a="$2" -v b="$3" -v tol="$4" 'BEGIN {
    n = split(a, p, ","); m = split(b, q, ",")
    if (n != m || n == 0) exit 1
    for (i = 1; i <= n; i++) { d = p[i] - q[i]; if (d < -tol || d > tol) exit 1 }
  }' || { echo "$1: wanted '$2' within $4, got '$3'"; failed=1; }
}
dist() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, p, ","); split(b, q, ","); printf "%.6f", sqrt((p[1] - q[1])^2 + (p[2] - q[2])^2 + (p[3] - q[3])^2) }'; }
unit() { awk -v a="$1" 'BEGIN { split(a, p, ","); l = sqrt(p[1]^2 + p[2]^2 + p[3]^2); printf "%.6f,%.6f,%.6f", p[1] / l, p[2] / l, p[3] / l }'; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, p, ","); split(b, q, ","); printf "%.6f,%.6f,%.6f", p[1] - q[1], p[2] - q[2], p[3] - q[3] }'; }

# A path on the ground (y = 0) that curves and stops: at rest at its start
# and its end, with a bend on a key point.
cat > ground.txt <<EOF
0 0 0    0 0 0    40
6 0 3    6 0 6    40
6 0 10   0 0 0    0
EOF
run --motion ground.txt ground.inc
n=$(grep -c '#case' ground.inc)

# --- A ball that rolls without slipping along a straight line: it turns
# about the horizontal axis across its travel by the distance over its
# radius.  The ball's point that touches the ground stands still (it lifts
# off along the ball, by about step^2 / 2R); its top moves twice the step.
# A wheel does the same on a curve: it spins about its axle by the distance
# over its radius and is turned along HERMITE_DIR.
cat > line.txt <<EOF
0 0 0    0 0 0    30
4 0 3    0 0 0    0
EOF
run --motion line.txt line.inc
roll_ball='Axis_Rotate_Trans(vcross(y, HERMITE_DIR), degrees(HERMITE_DIST / R)) translate HERMITE_VEC + R * y'
roll_wheel='rotate x * degrees(HERMITE_DIST / R) Reorient_Trans(z, HERMITE_DIR) translate HERMITE_VEC + R * y'
cat > roll.pov <<POV
#include "transforms.inc"
#declare HERMITE_FRAME = frame_number;
#include "line.inc"  // written by tragora --motion
#declare R = 0.5;
sphere { 0, R pigment { checker scale 0.25 }
  Axis_Rotate_Trans(vcross(y, HERMITE_DIR), degrees(HERMITE_DIST / R))
  translate HERMITE_VEC + R * y }
POV
cat > wheel.pov <<POV
#include "transforms.inc"
#declare HERMITE_FRAME = frame_number;
#include "ground.inc"  // written by tragora --motion
#declare R = 0.5;
cylinder { -0.1 * x, 0.1 * x, R pigment { checker scale 0.25 }
  rotate x * degrees(HERMITE_DIST / R) Reorient_Trans(z, HERMITE_DIR)
  translate HERMITE_VEC + R * y }
POV
for scene in roll wheel; do
  out=$(parse $scene.pov 10 20)
  echo "$out" | grep -q "POV-Ray finished" || { echo "$scene: the recipe does not render: $out"; failed=1; }
done
# Frame k and k + 1 of include $1 with the transform $2: the world points of
# the ground contact and of the top on frame k, carried one frame on.
roll_step() { # include, transform, frame
  cat > roll_step.pov <<POV
#include "transforms.inc"
#declare R = 0.5;
#declare HERMITE_FRAME = $3;
#include "$1"
#declare Roll0 = transform { $2 }
#declare Contact0 = HERMITE_VEC;
#declare Top0 = HERMITE_VEC + 2 * R * y;
#declare HERMITE_FRAME = $(($3 + 1));
#include "$1"
#declare Roll1 = transform { $2 }
#declare Step = HERMITE_VEC - Contact0;
#declare Contact1 = vtransform(vtransform(Contact0, transform { Roll0 inverse }), transform { Roll1 });
#declare Top1 = vtransform(vtransform(Top0, transform { Roll0 inverse }), transform { Roll1 });
$(vdebug C0 Contact0)
$(vdebug C1 Contact1)
$(vdebug T0 Top0)
$(vdebug T1 Top1)
$(vdebug V Step)
POV
  out=$(parse roll_step.pov 0 1)
  local step slip top
  step=$(dist "$(seen "$out" V)" "0,0,0")
  slip=$(dist "$(seen "$out" C0)" "$(seen "$out" C1)")
  top=$(dist "$(seen "$out" T0)" "$(seen "$out" T1)")
  # Rolling lifts the contact point off by about step^2 / 2R; a slip of the
  # step itself would be far more.
  awk -v s="$slip" -v d="$step" 'BEGIN { exit !(s < 1.5 * d * d / (2 * 0.5) + 0.0001) }' ||
    { echo "rolling on $1, frame $3: the contact point moves $slip for a step of $step"; failed=1; }
  awk -v t="$top" -v d="$step" 'BEGIN { exit !(t > 1.85 * d && t < 2.15 * d) }' ||
    { echo "rolling on $1, frame $3: the top moves $top, not twice the step $step"; failed=1; }
}
for k in 3 15 26; do roll_step line.inc "$roll_ball" $k; done
for k in 5 20 39 40 60; do roll_step ground.inc "$roll_wheel" $k; done

# --- A camera that looks along its travel: HERMITE_DIR turns the camera's
# z (its direction of view) with Reorient_Trans or Point_At_Trans; look_at
# does the same and keeps the sky up.  Every frame, the key point's and the
# stops' included, looks the way the path goes next.
cat > look.pov <<'POV'
#include "transforms.inc"
#declare HERMITE_FRAME = frame_number;
#include "ground.inc"  // written by tragora --motion
camera { location 0 direction z up y right x * image_width / image_height
  transform { Reorient_Trans(z, HERMITE_DIR) translate HERMITE_VEC } }
#declare Seen_R = vtransform(z, transform { Reorient_Trans(z, HERMITE_DIR) });
// The same with Point_At_Trans, which turns y onto the direction: a camera
// looking along its y.
#declare Seen_P = vtransform(y, transform { Point_At_Trans(HERMITE_DIR) });
POV
cat >> look.pov <<POV
$(vdebug R Seen_R)
$(vdebug P Seen_P)
$(vdebug D HERMITE_DIR)
$(vdebug V HERMITE_VEC)
POV
for k in 0 1 20 39 40 41 60 $((n - 1)); do
  out=$(parse look.pov "$k" "$n")
  d=$(seen "$out" D)
  close "camera, frame $k: Reorient_Trans" "$d" "$(seen "$out" R)" 0.00001
  close "camera, frame $k: Point_At_Trans" "$d" "$(seen "$out" P)" 0.00001
  # The way to the next frame (from the last frame: the way from the one before).
  if [ "$k" -lt $((n - 1)) ]; then
    ahead=$(minus "$(seen "$(parse look.pov $((k + 1)) "$n")" V)" "$(seen "$out" V)")
  else
    ahead=$(minus "$(seen "$out" V)" "$(seen "$(parse look.pov $((k - 1)) "$n")" V)")
  fi
  close "camera, frame $k: looks the way the path goes" "$(unit "$ahead")" "$d" 0.05
done

# --- A dolly at an even speed: inside each segment the steps along the curve
# are equal; the speed jumps at a key point where the segments' lengths per
# frame differ (here a short slow segment, then a long one).
cat > dolly.txt <<EOF
0 1 -10   0 0 2    40
0 1 -6    2 0 2    20
6 1 -2    4 0 0    0
EOF
run --even-speed --motion dolly.txt dolly.inc
run dolly.txt uneven.inc
cat > dolly.pov <<'POV'
#declare HERMITE_FRAME = frame_number;
#include "dolly.inc"  // written by tragora --even-speed --motion
camera { location HERMITE_VEC look_at HERMITE_VEC + HERMITE_DIR }
POV
out=$(parse dolly.pov 0 1)
echo "$out" | grep -q "POV-Ray finished" || { echo "dolly: the recipe does not render: $out"; failed=1; }
m=$(grep -c '#case' dolly.inc)
[ "$m" = "$(grep -c '#case' uneven.inc)" ] || { echo "dolly: the frame count changed"; failed=1; }
# Every frame's position and distance as POV-Ray reads them, in one parse.
cat > dolly_all.pov <<POV
#for (F, 0, $((m - 1)))
  #declare HERMITE_FRAME = F;
  #include "dolly.inc"
  #debug concat("V", str(F, 0, 0), "=", str(HERMITE_VEC.x, 0, 6), ",", str(HERMITE_VEC.y, 0, 6), ",", str(HERMITE_VEC.z, 0, 6), "\n")
  #debug concat("L", str(F, 0, 0), "=", str(HERMITE_DIST, 0, 6), "\n")
#end
POV
all=$(parse dolly_all.pov 0 1)
pos() { seen "$all" "V$1"; }
prev=$(pos 0)
steps=()
along=()
for ((k = 1; k < m; k++)); do
  cur=$(pos "$k")
  steps+=("$(dist "$prev" "$cur")")
  along+=("$(awk -v a="$(seen "$all" "L$((k - 1))")" -v b="$(seen "$all" "L$k")" 'BEGIN { printf "%.6f", b - a }')")
  prev=$cur
done
# Equal steps inside each segment (chords of equal arcs: equal to a little);
# the key point lands on its frame (40) as without the option.
check_even() { # first step, last step: the distances along equal, the chords nearly
  local lo=${steps[$1]} hi=${steps[$1]} alo=${along[$1]} ahi=${along[$1]} i
  for ((i = $1; i <= $2; i++)); do
    lo=$(awk -v a="$lo" -v b="${steps[$i]}" 'BEGIN { print (b < a ? b : a) }')
    hi=$(awk -v a="$hi" -v b="${steps[$i]}" 'BEGIN { print (b > a ? b : a) }')
    alo=$(awk -v a="$alo" -v b="${along[$i]}" 'BEGIN { print (b < a ? b : a) }')
    ahi=$(awk -v a="$ahi" -v b="${along[$i]}" 'BEGIN { print (b > a ? b : a) }')
  done
  awk -v lo="$alo" -v hi="$ahi" 'BEGIN { exit !(hi - lo <= 0.000005) }' ||
    { echo "dolly: the distance along grows by $alo to $ahi a frame in steps $1 to $2"; failed=1; }
  awk -v lo="$lo" -v hi="$hi" 'BEGIN { exit !(hi - lo < 0.01 * hi) }' ||
    { echo "dolly: steps $1 to $2 run from $lo to $hi, not even"; failed=1; }
}
check_even 0 38
check_even 40 $((m - 2))
close "dolly: the key point on frame 40" "$(grep -A1 -x '    #case (40)' uneven.inc | sed -n 's/.*<\(.*\)>;/\1/p')" "$(pos 40)" 0.000001
# The speed jumps at the key point: from the first segment's length per frame
# to the second's.
awk -v a="${steps[38]}" -v b="${steps[40]}" 'BEGIN { exit !(b > 1.5 * a) }' ||
  { echo "dolly: no jump in speed at the key point (${steps[38]}, ${steps[40]})"; failed=1; }
# Without --even-speed the same path speeds up and slows down inside a segment.
uneven=$(awk '/#declare HERMITE_VEC/ { gsub(/.*<|>;/, ""); print }' uneven.inc | head -40)
first=$(echo "$uneven" | sed -n 1p); second=$(echo "$uneven" | sed -n 2p)
mid1=$(echo "$uneven" | sed -n 20p); mid2=$(echo "$uneven" | sed -n 21p)
awk -v a="$(dist "$first" "$second")" -v b="$(dist "$mid1" "$mid2")" 'BEGIN { exit !(b > 1.1 * a) }' ||
  { echo "dolly: the path without --even-speed is already even"; failed=1; }

[ $failed = 0 ] && echo "the motion recipes render as the guide says"
exit $failed

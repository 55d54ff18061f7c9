#!/usr/bin/env bash
# The guide's recipes for --motion, --even-speed and --orient (docs/guide.md,
# "Motion along the path" and "Orientation along the path"), each parsed by
# POV-Ray itself: a wheel that rolls without slipping about HERMITE_RIGHT
# (its turn is the distance over its radius) and a ball on a straight line,
# on a path that holds and heads toward -z; a camera that looks along its
# travel with sky HERMITE_UP and a model placed by HERMITE_TURN, on a
# vertical loop toward -z, a climbing turn and a level leg, with the up
# never flipping or jumping; and a dolly at an even speed, whose speed jumps
# at a key point where the segments' lengths per frame differ.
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

# A path on the ground (y = 0) that curves and stops: at rest at its start,
# with a bend on a key point, a stop, a hold of 10 frames, and a straight
# run back toward -z.
cat > ground.txt <<EOF
0 0 0    0 0 0    40
6 0 3    6 0 6    40
6 0 10   0 0 0    10
6 0 10   0 0 0    40
0 0 2    0 0 0    0
EOF
run --motion --orient ground.txt ground.inc
n=$(grep -c '#case' ground.inc)

# --- A wheel that rolls without slipping: it spins about its axle (x, which
# HERMITE_TURN turns onto HERMITE_RIGHT) by the distance over its radius.
# The wheel's point that touches the ground stands still (it lifts off along
# the wheel, by about step^2 / 2R); its top moves twice the step, forward in
# every heading.  A ball on a straight line (here toward -z) turns the same
# way about HERMITE_RIGHT.
cat > line.txt <<EOF
0 0 0    0 0 0    30
4 0 -3   0 0 0    0
EOF
run --motion --orient line.txt line.inc
roll_ball='Axis_Rotate_Trans(HERMITE_RIGHT, degrees(HERMITE_DIST / R)) translate HERMITE_VEC + R * HERMITE_UP'
roll_wheel='rotate x * degrees(HERMITE_DIST / R) transform HERMITE_TURN translate HERMITE_VEC + R * HERMITE_UP'
cat > roll.pov <<POV
#include "transforms.inc"
#declare HERMITE_FRAME = frame_number;
#include "line.inc"  // written by tragora --motion --orient
#declare R = 0.5;
sphere { 0, R pigment { checker scale 0.25 }
  Axis_Rotate_Trans(HERMITE_RIGHT, degrees(HERMITE_DIST / R))
  translate HERMITE_VEC + R * HERMITE_UP }
POV
cat > wheel.pov <<POV
#declare HERMITE_FRAME = frame_number;
#include "ground.inc"  // written by tragora --motion --orient
#declare R = 0.5;
cylinder { -0.1 * x, 0.1 * x, R pigment { checker scale 0.25 }
  rotate x * degrees(HERMITE_DIST / R)
  transform HERMITE_TURN translate HERMITE_VEC + R * HERMITE_UP }
POV
for scene in roll wheel; do
  out=$(parse $scene.pov 10 20)
  echo "$out" | grep -q "POV-Ray finished" || { echo "$scene: the recipe does not render: $out"; failed=1; }
done
# Frame k and k + 1 of include $1 with the transform $2: the world points of
# the ground contact and of the top on frame k, carried one frame on; with
# $4 "held", a frame on which nothing may move.
roll_step() { # include, transform, frame [held]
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
#declare Ahead = vdot(Top1 - Top0, Step);
$(vdebug C0 Contact0)
$(vdebug C1 Contact1)
$(vdebug T0 Top0)
$(vdebug T1 Top1)
$(vdebug V Step)
#debug concat("A=", str(Ahead, 0, 6), "\n")
POV
  out=$(parse roll_step.pov 0 1)
  local step slip top
  step=$(dist "$(seen "$out" V)" "0,0,0")
  slip=$(dist "$(seen "$out" C0)" "$(seen "$out" C1)")
  top=$(dist "$(seen "$out" T0)" "$(seen "$out" T1)")
  if [ "${4:-}" = held ]; then
    awk -v s="$step" -v t="$top" 'BEGIN { exit !(s == 0 && t < 0.000002) }' ||
      { echo "rolling on $1, frame $3: the held wheel moves (step $step, top $top)"; failed=1; }
    return
  fi
  # Rolling lifts the contact point off by about step^2 / 2R; a slip of the
  # step itself would be far more.
  awk -v s="$slip" -v d="$step" 'BEGIN { exit !(s < 1.5 * d * d / (2 * 0.5) + 0.0001) }' ||
    { echo "rolling on $1, frame $3: the contact point moves $slip for a step of $step"; failed=1; }
  awk -v t="$top" -v d="$step" 'BEGIN { exit !(t > 1.85 * d && t < 2.15 * d) }' ||
    { echo "rolling on $1, frame $3: the top moves $top, not twice the step $step"; failed=1; }
  awk -v a="$(seen "$out" A)" 'BEGIN { exit !(a > 0) }' ||
    { echo "rolling on $1, frame $3: the wheel spins backwards"; failed=1; }
}
for k in 3 15 26; do roll_step line.inc "$roll_ball" $k; done
for k in 5 20 39 40 60 95 110 125; do roll_step ground.inc "$roll_wheel" $k; done
for k in 80 85 88; do roll_step ground.inc "$roll_wheel" $k held; done

# Every frame of include $1 ($2 frames) as POV-Ray reads it, in one parse:
# the frame, its position and direction, the images of z, y and x under
# HERMITE_TURN (a model's nose, top and right side), HERMITE_UP,
# HERMITE_RIGHT and vcross(HERMITE_UP, HERMITE_DIR).
frames_of() { # include, frames
  cat > all.pov <<POV
#include "transforms.inc"
#for (F, 0, $(($2 - 1)))
  #declare HERMITE_FRAME = F;
  #include "$1"
  #declare Nose = vtransform(z, HERMITE_TURN);
  #declare Top = vtransform(y, HERMITE_TURN);
  #declare Side = vtransform(x, HERMITE_TURN);
  #declare Cross = vcross(HERMITE_UP, HERMITE_DIR);
  #for (I, 0, 7) // one line each: POV-Ray folds long lines
    #declare V = array[8] { HERMITE_VEC, HERMITE_DIR, Nose, Top, Side, HERMITE_UP, HERMITE_RIGHT, Cross }
    #debug concat("F ", str(F, 0, 0), " ", vstr(3, V[I], ",", 0, 6), "\n")
  #end
#end
POV
  parse all.pov 0 1 | sed -n 's/^F //p' |
    awk 'NR == 1 || $1 != k { if (NR > 1) print line; k = $1; line = $1 } { line = line " " $2 } END { print line }'
}
# Checks the frames of include $1 ($2 frames): HERMITE_TURN turns z, y and x
# onto the direction, the up and the right vector; right is vcross(up,
# direction); the up is of length 1 and square to the direction; and from
# one frame to the next it turns at most 4 degrees more than the direction.
check_turns() { # include, frames
  frames_of "$1" "$2" | awk -v name="$1" -v want="$2" '
    function ang(a, b,   c1, c2, c3) { # degrees between a and b
      c1 = a[2] * b[3] - a[3] * b[2]; c2 = a[3] * b[1] - a[1] * b[3]; c3 = a[1] * b[2] - a[2] * b[1]
      return atan2(sqrt(c1 * c1 + c2 * c2 + c3 * c3), a[1] * b[1] + a[2] * b[2] + a[3] * b[3]) * 45 / atan2(1, 1)
    }
    function off(a, b) { return (a[1] - b[1])^2 + (a[2] - b[2])^2 + (a[3] - b[3])^2 > 4e-12 }
    { split($3, d, ","); split($4, nose, ","); split($5, top, ","); split($6, side, ",")
      split($7, u, ","); split($8, r, ","); split($9, c, ",")
      if (off(nose, d) || off(top, u) || off(side, r)) { print name ", frame " $1 ": HERMITE_TURN is not right, up and direction"; bad = 1 }
      if ((r[1] - c[1])^2 + (r[2] - c[2])^2 + (r[3] - c[3])^2 > 1e-11) { print name ", frame " $1 ": HERMITE_RIGHT is not vcross(HERMITE_UP, HERMITE_DIR)"; bad = 1 }
      l = u[1] * u[1] + u[2] * u[2] + u[3] * u[3]; s = u[1] * d[1] + u[2] * d[2] + u[3] * d[3]
      if (l < 1 - 4e-6 || l > 1 + 4e-6 || s < -3e-6 || s > 3e-6) { print name ", frame " $1 ": the up is not of length 1, square to the direction"; bad = 1 }
      if (NR > 1 && ang(pu, u) > ang(pd, d) + 4) { print name ", frame " $1 ": the up turns " ang(pu, u) " degrees, the direction " ang(pd, d); bad = 1 }
      for (i = 1; i <= 3; i++) { pu[i] = u[i]; pd[i] = d[i] }
      count++ }
    END { if (count != want) { print name ": " count " frames read, not " want; bad = 1 }; exit bad }' ||
    failed=1
}
check_turns ground.inc "$n"
check_turns line.inc "$(grep -c '#case' line.inc)"
# On the ground the wheel stands upright, toward -z too.
ground=$(frames_of ground.inc "$n")
for k in 0 60 85 100 $((n - 1)); do
  close "ground, frame $k: upright" "0,1,0" "$(echo "$ground" | awk -v k=$k '$1 == k { print $5 }')" 0.000001
done

# --- A camera that looks along its travel and an aircraft placed by
# HERMITE_TURN, on a vertical loop flown toward -z, a straight leg, a
# climbing turn, a straight level leg, a stop, a hold and a way back: over
# the top of the loop upside down, out upright, rolled by the climbing turn
# and upright again by the end of the level leg, the hold and the way back.
cat > loop.txt <<EOF
0 0 30   0 0 -30   30
0 0 0   0 0 -15   20
0 10 -10   0 15 0   20
0 20 0   0 0 15   20
0 10 10   0 -15 0   20
0 0 0   0 0 -15   30
0 0 -30   0 0 -20   40
20 15 -50   20 0 0   60
60 15 -50   0 0 0   10
60 15 -50   0 0 0   30
30 15 -50   0 0 0   0
EOF
run --orient loop.txt loop.inc
nl=$(grep -c '#case' loop.inc)
cat > camera.pov <<'POV'
#declare HERMITE_FRAME = frame_number;
#include "loop.inc"  // written by tragora --orient
camera { location HERMITE_VEC look_at HERMITE_VEC + HERMITE_DIR sky HERMITE_UP }
POV
cat > plane.pov <<'POV'
#declare Plane = union { // facing +z, +y up
  cylinder { -z, z, 0.2 }
  box { <-1.5, -0.05, -0.2>, <1.5, 0.05, 0.3> }
  box { <-0.05, 0, -1>, <0.05, 0.6, -0.8> }
  pigment { color rgb 0.8 } }
#declare HERMITE_FRAME = frame_number;
#include "loop.inc"  // written by tragora --orient
object { Plane transform HERMITE_TURN translate HERMITE_VEC }
camera { location <40, 30, -60> look_at <20, 10, -20> }
light_source { <50, 80, -50> color rgb 1 }
POV
for scene in camera plane; do
  for k in 0 70 150 $((nl - 1)); do
    out=$(parse $scene.pov $k "$nl")
    echo "$out" | grep -q "POV-Ray finished" || { echo "$scene, frame $k: the recipe does not render: $out"; failed=1; }
  done
done
check_turns loop.inc "$nl"
loop=$(frames_of loop.inc "$nl")
top_at() { echo "$loop" | awk -v k="$1" '$1 == k { print $5 }'; }
for k in 0 29 140 $((nl - 31)) $((nl - 20)) $((nl - 1)); do
  close "loop, frame $k: upright" "0,1,0" "$(top_at $k)" 0.00001
done
close "loop, frame 70: upside down over the top" "0,-1,0" "$(top_at 70)" 0.00001
awk -v u="$(top_at 180)" 'BEGIN { split(u, p, ","); exit !(p[2] < 0.99) }' ||
  { echo "loop, frame 180: the climbing turn leaves no roll to roll back ($(top_at 180))"; failed=1; }

# --- A dolly at an even speed: inside each segment the steps along the curve
# are equal; the speed jumps at a key point where the segments' lengths per
# frame differ (here a short slow segment, then a long one).
cat > dolly.txt <<EOF
0 1 -10   0 0 2    40
0 1 -6    2 0 2    20
6 1 -2    4 0 0    0
EOF
run --even-speed --motion --orient dolly.txt dolly.inc
run dolly.txt uneven.inc
cat > dolly.pov <<'POV'
#declare HERMITE_FRAME = frame_number;
#include "dolly.inc"  // written by tragora --even-speed --motion --orient
camera { location HERMITE_VEC look_at HERMITE_VEC + HERMITE_DIR sky HERMITE_UP }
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

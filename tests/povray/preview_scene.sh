#!/usr/bin/env bash
# A preview scene in POV-Ray itself: tragora-preview writes the scene of a
# control-point file, POV-Ray renders it with no error and no warning with
# either camera, with labels and without, and every frame's position
# projects inside the picture with the scene's own camera, for a 4:3, a
# wide and a tall picture.  The labels overprint none of each other and lie
# in front of every sphere; the picture shows the path's spheres whatever
# the path's size and place; the legend says when the path is one point to
# the include file's six decimals.  With
# --exact the scene is also rendered by the command on its first line,
# exactly as written there.
#
# usage: preview_scene.sh path/to/tragora-preview points.txt [--exact]
# Exits 77 (skipped) when povray is not installed.
. "$(dirname "$0")/common.sh" 2 "$@"
preview=$(realpath "$1")
points=$(realpath "$2")
exact=${3:-}
cd "$work" || exit 1

failed=0
fail() { echo "$*"; failed=1; }
# Runs povray with the options given, prints what it says; fails on an
# error or a warning.
render() {
  local out status
  out=$(povray "$@" 2>&1)
  status=$?
  echo "$out"
  if [ $status != 0 ] || echo "$out" | grep -v 'Warning Stream' | grep -qi 'warning\|error'; then
    echo "povray $*: status $status" >&2
    echo "$out" | grep -v 'Warning Stream' | grep -i -B2 -A2 'warning\|error' >&2
    return 1
  fi
}

# Projects every position of the scene's POS array with the camera that
# camera.pov writes: each must lie in front of the camera and inside the
# picture, whose width to height the camera's view must have, and further
# from the camera than the labels by more than a control point's sphere.
# The labels' places in the picture must not overlap.
inside() { # scene camera what width height
  awk -v what="$3" -v aspect="$(($4 * 1000000 / $5))" '
    FNR == NR {
      if ($1 == "LOC") { lx = $2; ly = $3; lz = $4 }
      if ($1 == "DIR") { dx = $2; dy = $3; dz = $4 }
      if ($1 == "RIGHT") { rx = $2; ry = $3; rz = $4 }
      if ($1 == "UP") { ux = $2; uy = $3; uz = $4 }
      if ($1 == "TAN") { th = $2; tv = $3; seen = 1 }
      if ($1 == "CENTRE") { cx = $2; cy = $3; cz = $4 }
      if ($1 == "UNIT") unit = $2 * 10 ^ $3
      if ($1 == "NEAR") { near = $2; mark = $3 }
      if ($1 == "LABEL") { labels++; u0[labels] = $2; v0[labels] = $3; u1[labels] = $4; v1[labels] = $5 }
      next
    }
    /^#declare POS = / { inpos = 1; next }
    inpos && /^}/ { inpos = 0 }
    inpos {
      gsub(/[<>,]/, " "); split($0, p, " ")
      qx = (p[1] - cx) * unit - lx; qy = (p[2] - cy) * unit - ly; qz = (p[3] - cz) * unit - lz
      depth = qx * dx + qy * dy + qz * dz
      if (depth - 2.5 * mark <= near && !hidden++)
        printf "%s: frame %d is nearer the camera than the labels\n", what, n

      a = depth > 0 ? (qx * rx + qy * ry + qz * rz) / (depth * th) : 0
      b = depth > 0 ? (qx * ux + qy * uy + qz * uz) / (depth * tv) : 0
      n++
      if (depth <= 0 || a < -1 || a > 1 || b < -1 || b > 1) {
        if (!bad)
          printf "%s: frame %d at (%s, %s, %s) is outside the picture (%g, %g, depth %g)\n", \
            what, n - 1, p[1], p[2], p[3], a, b, depth
        bad++
      }
    }
    END {
      if (!seen) { print what ": POV-Ray wrote no camera"; exit 1 }
      if (th / tv * 1000000 - aspect > 1 || aspect - th / tv * 1000000 > 1) {
        print what ": the view is not as wide as the picture"; exit 1
      }
      if (n == 0) { print what ": no positions in the scene"; exit 1 }
      if (bad) print what ": " bad " of " n " positions outside"
      for (i = 1; i <= labels; i++)
        for (j = 1; j < i; j++)
          if (u0[i] < u1[j] && u1[i] > u0[j] && v0[i] < v1[j] && v1[i] > v0[j]) {
            printf "%s: labels %d and %d overlap\n", what, j, i; bad++
          }
      exit bad > 0 || hidden > 0
    }' "$2" "$1"
}

# The share of the picture's pixels (a binary PPM) in the colours of the
# spheres: red as the control points, yellow through magenta as the frames;
# below the legend, whose speed scale has those colours too.
sphere_share() {
  python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
fields, at = [], 0
while len(fields) < 4:  # P6, width, height, maximum, each after white space
    while data[at:at + 1].isspace() or data[at:at + 1] == b"#":
        if data[at:at + 1] == b"#":  # a comment, to the line's end
            at = data.index(b"\n", at)
        at += 1
    start = at
    while not data[at:at + 1].isspace():
        at += 1
    fields.append(data[start:at])
width, height = int(fields[1]), int(fields[2])
pixels = data[at + 1 + 3 * width * (height // 5):]
count = 0
for i in range(0, len(pixels) - 2, 3):
    r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
    if r > 100 and min(g, b) < 0.75 * r:
        count += 1
print(count * 100000 // (len(pixels) // 3))
PY
}

name=$(basename "$points" .txt)
cp "$points" "$name.txt"
${TRAGORA_EMULATOR:-} "$preview" "$name.txt"
status=$?
[ "$status" = 1 ] || { echo "tragora-preview $name.txt: status $status"; exit 1; }
scene=${name}_preview.pov
[ -f "$scene" ] || { echo "no $scene"; exit 1; }

if [ "$exact" = --exact ]; then
  command=$(head -1 "$scene" | sed -n 's/^.*render it with: //p')
  case $command in
    "povray -D "*"+I$scene") ;;
    *) fail "first line: $(head -1 "$scene")" ;;
  esac
  eval "render $(echo "$command" | sed 's/^povray //')" >/dev/null || failed=1
  [ -s "${name}_preview.png" ] || fail "the command on the first line wrote no picture"
fi

# The camera as POV-Ray computed it, written to camera.txt: the location,
# the unit vectors of the view, to the right and up, and the tangents of
# half the picture's width and height.
cat > camera.pov <<POV
#version 3.7;
#include "$scene"
#fopen Out "camera.txt" write
#macro V(Name, A) #write (Out, Name, " ", vstr(3, A, " ", 0, 12), "\n") #end
V("LOC", LOC) V("DIR", DIR) V("RIGHT", RIGHT_DIR) V("UP", UP_DIR) V("CENTRE", CENTRE)
#write (Out, "TAN ", str(TAN_H, 0, 12), " ", str(TAN_V, 0, 12), "\n")
#declare E = floor(log(UNIT));
#write (Out, "UNIT ", str(UNIT / pow(10, E), 0, 15), " ", str(E, 0, 0), "\n")
#write (Out, "NEAR ", str(NEAR, 0, 12), " ", str(MARK, 0, 12), "\n")
#for (K, 0, LABELS_PUT - 1)
  #write (Out, "LABEL ", vstr(2, LABEL_LO[K], " ", 0, 12), " ", vstr(2, LABEL_HI[K], " ", 0, 12), "\n")
#end
#write (Out, "LEGEND ", LEGEND_SCALE, "\n")
#write (Out, "COUNTS ", LEGEND_COUNTS, "\n")
#fclose Out
POV
for top in 0 1; do
  render "+I$scene" -D +W32 +H24 -F "Declare=TOP=$top" >/dev/null || failed=1
  render "+I$scene" -D +W32 +H24 -F "Declare=TOP=$top" Declare=LABELS=0 >/dev/null || failed=1
  for size in "40 30" "80 20" "20 80"; do
    set -- $size
    rm -f camera.txt
    render +Icamera.pov -D "+W$1" "+H$2" -F "Declare=TOP=$top" >/dev/null || failed=1
    inside "$scene" camera.txt "TOP=$top, $1 x $2" "$1" "$2" || failed=1
  done
  # The spheres fill a part of the picture whatever the path's units.
  render "+I$scene" -D +W160 +H120 +FP "Declare=TOP=$top" Declare=LABELS=0 +Oshown.ppm \
    >/dev/null || failed=1
  share=$(sphere_share shown.ppm)
  [ "$share" -ge 20 ] || fail "TOP=$top: the spheres take $share of every 100000 pixels"
done
# Of more than 100 control points about 20 are labelled, every n-th and the
# last, and the legend says so.
keys=$(sed -n 's/^#declare KEYS = \(.*\);$/\1/p' "$scene")
labels=$(grep -c '^LABEL ' camera.txt)
if [ "$keys" -gt 100 ]; then
  step=$(( (keys + 19) / 20 ))
  want=$(( (keys - 1) / step + 1 + ((keys - 1) % step != 0) ))
  [ "$labels" = "$want" ] || fail "$keys control points: $labels labels, not $want"
  sed -n 's/^COUNTS //p' camera.txt | grep -q ", 1 in $step shown\$" ||
    fail "legend: $(sed -n 's/^COUNTS //p' camera.txt)"
fi
# A path whose positions are all one as the include file gives them says so.
legend=$(sed -n 's/^LEGEND //p' camera.txt)
if [ "$(awk '/^#declare POS = /{p=1;next} p&&/^}/{exit} p{gsub(/,$/,"");print}' "$scene" | sort -u | wc -l)" = 1 ]; then
  case $legend in *"one point to the include file's six decimals") ;; *) fail "legend: $legend" ;; esac
else
  case $legend in "the path "*" units across"*", grid "*) ;; *) fail "legend: $legend" ;; esac
fi
[ $failed = 0 ] && echo "$name: renders with both cameras, every position inside the picture"
exit $failed

#!/usr/bin/env bash
# tragora-preview --orient in POV-Ray itself: the scene renders with no error
# and no warning, from the side and from the top, and shows the up vectors
# as green arrows, which a scene without the option does not have; a path
# that starts straight up (its up along -z) draws them too.
#
# usage: preview_orient.sh path/to/tragora-preview loop.txt straight_up.txt
# Exits 77 (skipped) when povray is not installed.
. "$(dirname "$0")/common.sh" 3 "$@"
preview=$(realpath "$1")
inputs=("$(realpath "$2")" "$(realpath "$3")")
cd "$work" || exit 1

failed=0
fail() { echo "$*"; failed=1; }
# Renders scene $1 to picture $2 (a binary PPM) with the options after;
# fails on an error or a warning.
render() {
  local scene=$1 picture=$2 out
  shift 2
  out=$(povray -D +W320 +H240 -GS +FP "+I$scene" "+O$picture" "$@" 2>&1) ||
    { fail "povray $scene $*: failed: $out"; return; }
  echo "$out" | grep -v 'Warning Stream' | grep -qi 'warning\|error' &&
    fail "povray $scene $*: $(echo "$out" | grep -v 'Warning Stream' | grep -i 'warning\|error')"
}
# The number of the picture's pixels in the arrows' green.
green() {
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
pixels = data[at + 1:]
print(sum(1 for i in range(0, len(pixels) - 2, 3)
          if pixels[i + 1] > 120 and pixels[i + 1] > 1.6 * max(pixels[i], pixels[i + 2])))
PY
}

for points in "${inputs[@]}"; do
  name=$(basename "$points" .txt)
  cp "$points" "$name.txt"
  ${TRAGORA_EMULATOR:-} "$preview" "$name.txt" plain.pov || [ $? = 1 ] ||
    { fail "tragora-preview $name.txt: failed"; continue; }
  ${TRAGORA_EMULATOR:-} "$preview" --orient "$name.txt" up.pov || [ $? = 1 ] ||
    { fail "tragora-preview --orient $name.txt: failed"; continue; }
  grep -q '^#declare UP = array\[' up.pov || fail "$name: the --orient scene has no up vectors"
  render plain.pov plain.ppm
  for view in side top; do
    opts=()
    [ $view = top ] && opts=(Declare=TOP=1)
    render up.pov "up_$view.ppm" "${opts[@]}"
    n=$(green "up_$view.ppm")
    [ "$n" -gt 40 ] || fail "$name, from the $view: $n green pixels, no up vectors to be seen"
  done
  n=$(green plain.ppm)
  [ "$n" -lt 10 ] || fail "$name without --orient: $n green pixels"
done

[ $failed = 0 ] && echo "the preview draws the up vectors"
exit $failed

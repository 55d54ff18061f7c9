#!/usr/bin/env bash
# The guide's recipe for rendering one animation in parts at once: every job
# is given the whole animation's range (+KFI0 +KFF7, so that clock and
# frame_number are the whole animation's) and its part with +SF/+EF.  The
# parts, run by GNU parallel (a frame a job, and two frames a job), by
# parallel through ssh to two machines sharing the folder (a stand-in ssh
# that runs the command here), and by make -j with one target per part,
# must write the very frames of one whole run: the same names and the same
# pixels; so must the include file with CR LF line ends, as Windows writes
# it.  A part rendered as an animation of its own (+KFI/+KFF of the part)
# must not, since its clock starts again; an +EF past +KFF renders frames
# the include file does not hold.
#
# usage: parallel_render.sh path/to/tragora
# Exits 77 (skipped) when povray or GNU parallel is not installed.
. "$(dirname "$0")/common.sh" 1 "$@"
tragora=$(realpath "$1")
parallel --version 2>/dev/null | grep '^GNU parallel' >/dev/null ||
  { echo "GNU parallel is not installed: skipped"; exit 77; }
command -v python3 >/dev/null || { echo "python3 is not installed: skipped"; exit 77; }
cd "$work" || exit 1
failed=0

# An arc of 8 frames, 0 to 7.
printf '%s\n' '-4 0 0  8 0 4  8' '4 0 0  8 0 -4  0' > flight.txt
${TRAGORA_EMULATOR:-} "$tragora" flight.txt flight.inc
[ $? = 1 ] || { echo "tragora failed"; exit 1; }
[ "$(grep -c '#case' flight.inc)" = 8 ] || { echo "the include does not hold 8 frames"; exit 1; }
# A ball on the path whose colour follows the clock: a part that had its own
# clock would show it.
cat > flight.pov <<'POV'
#version 3.7;
global_settings { assumed_gamma 1.0 }
#declare HERMITE_FRAME = frame_number;
#include "flight.inc"
camera { location <0, 8, -12> look_at <0, 0, 0> }
light_source { <10, 20, -10> color rgb 1 }
sphere { HERMITE_VEC, 1.5 pigment { color rgb <1, clock, 1 - clock> } }
POV
size=(+W16 +H12)

# Each way renders in a folder of its own, holding the scene and the include.
folder() { rm -rf "$1"; mkdir "$1"; cp flight.pov flight.inc "$1/"; }
# The pixels of a PNG file (its header and image data, not its dates).
pixels() {
  python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
at, image, header = 8, b'', b''
while at < len(data):
    length, kind = struct.unpack('>I4s', data[at:at + 8])
    body = data[at + 8:at + 8 + length]
    if kind == b'IHDR':
        header = body
    elif kind == b'IDAT':
        image += body
    at += 12 + length
sys.stdout.write(header.hex() + ' ' + zlib.decompress(image).hex())
PY
}
# The frames in folder $1: "name pixels" a line.
frames() { for f in "$1"/*.png; do [ -e "$f" ] && echo "${f##*/} $(pixels "$f")"; done; }

folder whole
(cd whole && povray -D +Iflight.pov "${size[@]}" +KFI0 +KFF7 >/dev/null 2>&1)
want=$(frames whole)
[ "$(echo "$want" | grep -c png)" = 8 ] || { echo "one whole run did not write 8 frames"; exit 1; }
# The first and last frames differ, so a clock that started again would show.
[ "$(frames whole | sed -n 1p | cut -d' ' -f3)" != "$(frames whole | sed -n 8p | cut -d' ' -f3)" ] ||
  { echo "the animation's frames are all alike"; exit 1; }
same() { # what, folder
  local got
  got=$(frames "$2")
  [ "$got" = "$want" ] || {
    echo "$1: the frames differ from one whole run's"
    diff <(echo "$want" | cut -c1-40) <(echo "$got" | cut -c1-40) | head -5
    failed=1
  }
}

# GNU parallel, a frame a job.
folder frame
(cd frame && seq 0 7 | parallel povray -D +Iflight.pov "${size[@]}" +KFI0 +KFF7 +SF{} +EF{} >/dev/null 2>&1)
same "parallel, a frame a job" frame

# GNU parallel, parts of two frames.
folder part
(cd part && seq 0 2 7 | parallel "povray -D +Iflight.pov ${size[*]} +KFI0 +KFF7 +SF{} +EF\$(({} + 1))" >/dev/null 2>&1)
same "parallel, parts of two frames" part

# GNU parallel over ssh to two machines that share the folder: the stand-in
# ssh runs the command here and notes the machine it was given.  A real ssh
# login sets SHELL, which parallel's remote side runs the job with; a run
# with an empty environment (as CI's may be) has none, so the stand-in sets it.
cat > ssh <<'SH'
#!/bin/sh
echo "$1" >> "$HOME/machines"
export SHELL=/bin/sh
shift
[ "$1" = -- ] && shift
exec sh -c "$*"
SH
chmod +x ssh
folder remote
(cd remote && seq 0 7 | parallel --ssh "$work/ssh" -S 2/render1,2/render2 --workdir "$PWD" \
  povray -D +Iflight.pov "${size[@]}" +KFI0 +KFF7 +SF{} +EF{} >/dev/null 2>&1)
same "parallel over ssh" remote
[ "$(sort -u machines 2>/dev/null | tr '\n' ' ')" = "render1 render2 " ] ||
  { echo "parallel over ssh: the jobs did not go to both machines"; failed=1; }

# make -j, one target per part of two frames.
folder made
cat > made/Makefile <<MAKE
LAST = 7
PARTS = \$(shell seq 0 2 \$(LAST))
all: \$(PARTS)
\$(PARTS): flight.inc
	povray -D +Iflight.pov ${size[*]} +KFI0 +KFF\$(LAST) +SF\$@ +EF\$\$((\$@ + 1))
.PHONY: all \$(PARTS)
MAKE
make -s -C made -j4 >/dev/null 2>&1 || { echo "make -j failed"; failed=1; }
same "make -j" made

# The include file as Windows writes it, with CR LF line ends, gives the
# same frame.
folder crlf
sed 's/$/\r/' flight.inc > crlf/flight.inc
(cd crlf && povray -D +Iflight.pov "${size[@]}" +KFI0 +KFF7 +SF3 +EF3 >/dev/null 2>&1)
[ "$(frames crlf)" = "$(echo "$want" | sed -n 4p)" ] ||
  { echo "an include file with CR LF line ends gave another frame"; failed=1; }

# The wrong way: each part an animation of its own, with its own clock.
folder own
(cd own && seq 0 2 7 | parallel "povray -D +Iflight.pov ${size[*]} +KFI{} +KFF\$(({} + 1))" >/dev/null 2>&1)
[ "$(frames own)" != "$want" ] || { echo "parts with their own +KFI/+KFF gave the whole run's frames"; failed=1; }
# An +EF past +KFF renders frames beyond it, which the include does not hold.
folder past
out=$(cd past && povray -D +Iflight.pov "${size[@]}" +KFI0 +KFF7 +SF6 +EF9 2>&1)
echo "$out" | tr -s ' \n' '  ' | grep -q 'Invalid Hermite Frame' ||
  { echo "+EF past +KFF: POV-Ray did not stop on a frame the include lacks"; failed=1; }

[ $failed = 0 ] && echo "every way of rendering in parts writes the frames of one whole run"
exit $failed

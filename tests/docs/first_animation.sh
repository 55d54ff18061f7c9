#!/usr/bin/env bash
# The README's first animation, its commands run as they stand in a scratch
# folder with the built tragora on the PATH: the include file has the 25
# frames the README gives, and POV-Ray renders frames 0 to 24, no more.
# Skipped (77) without POV-Ray.
#
# usage: first_animation.sh path/to/tragora README.md
set -u
command -v povray >/dev/null || { echo "povray is not installed: skipped"; exit 77; }
tragora=$(realpath "$1")
readme=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
fail() { echo "$*"; failed=1; }

# The commands: the first shell block after the section's heading, within
# the README's first 60 lines, where a new reader finds it.
awk 'NR > 60 { exit } /^## A first animation/ { found = 1 }
  found && /^```sh$/ { inside = 1; next } inside && /^```$/ { exit } inside { print }' \
  "$readme" > first.sh
[ -s first.sh ] || { echo "no shell block under \"A first animation\" in the README's first 60 lines"; exit 1; }
mkdir bin
printf '#!/bin/sh\nexec %s "%s" "$@"\n' "${TRAGORA_EMULATOR:-}" "$tragora" > bin/tragora
chmod +x bin/tragora
PATH="$work/bin:$PATH" bash first.sh > out.txt 2>&1 || fail "the commands failed: $(tail -3 out.txt)"
[ "$(grep -c '#case' path.inc 2>/dev/null)" = 25 ] || fail "path.inc does not hold 25 frames"
missing=$(for f in $(seq -w 0 24); do [ -s "ball$f.png" ] || echo "ball$f.png"; done)
[ -z "$missing" ] || fail "POV-Ray wrote no" $missing
[ -e ball25.png ] && fail "POV-Ray rendered a frame past the path"
grep -q 'Invalid Hermite Frame' out.txt && fail "a frame was not in the include file"
[ $failed = 0 ] && echo "the README's first animation: 25 frames written and rendered"
exit $failed

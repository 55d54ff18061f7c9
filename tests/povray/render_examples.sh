#!/usr/bin/env bash
# Renders every bundled example scene at a few pixels: each overview scene
# with its path's real frame count, and each animation scene at its first
# and last frame.  Fails on any POV-Ray error.
#
# usage: render_examples.sh path/to/tragora examples-directory
# Exits 77 (skipped) when povray is not installed.
. "$(dirname "$0")/common.sh" 2 "$@"
tragora=$(realpath "$1")
examples=$(realpath "$2")
cp "$examples"/*.pov "$examples"/*.inc "$work"/
cd "$work" || exit 1

failed=0
render() {
  if ! out=$(povray "$@" -F -D +W16 +H12 -GS -GR 2>&1); then
    echo "povray $*:"
    echo "$out"
    failed=1
  fi
}
for txt in "$examples"/*.txt; do
  name=$(basename "$txt" .txt)
  ${TRAGORA_EMULATOR:-} "$tragora" "$txt" "$name.inc"
  status=$?
  [ "$status" = 1 ] || { echo "tragora $txt: status $status"; failed=1; continue; }
  frames=$(grep -c '#case' "$name.inc")
  render "+I${name}_overview.pov" "Declare=FRAMES=$frames"
  render "+I$name.pov" +KFI0 +KFF0
  render "+I$name.pov" "+KFI$((frames - 1))" "+KFF$((frames - 1))"
  [ $failed = 0 ] && echo "$name: preview and frames 0 and $((frames - 1)) render"
done
exit $failed

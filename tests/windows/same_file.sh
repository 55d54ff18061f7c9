#!/usr/bin/env bash
# A Windows build refuses to write its include file over its own input, by
# the same name or through a hard link, and leaves the control points whole.
# Runs the build under $TRAGORA_EMULATOR (wine).
#
# usage: same_file.sh path/to/tragora.exe control-points.txt
set -u
tragora=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$2" path.txt
ln path.txt link.txt
failed=0
for out in path.txt link.txt; do
  ${TRAGORA_EMULATOR:-} "$tragora" path.txt "$out" 2>err.txt
  status=$?
  [ "$status" = 0 ] || { echo "$out: status $status"; failed=1; }
  tr -d '\r' < err.txt | grep -qx 'Opening Output: same file as the input, which it would empty' ||
    { echo "$out: message: $(cat err.txt)"; failed=1; }
  cmp -s path.txt "$2" || { echo "$out: the control points were changed"; failed=1; }
done
${TRAGORA_EMULATOR:-} "$tragora" path.txt path.inc
status=$?
[ "$status" = 1 ] || { echo "a separate include file: status $status"; failed=1; }
[ $failed = 0 ] && echo "the input is never its own include file"
exit $failed

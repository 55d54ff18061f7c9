#!/usr/bin/env bash
# The limits that tragora --help gives ("at most N control points and M
# frames") are the tool's: N control points read and N + 1 refused, a path
# of M frames written and one of M + 1 refused.
#
# usage: help_limits.sh path/to/tragora
set -u
tragora=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
fail() { echo "$*"; failed=1; }
tragora() { ${TRAGORA_EMULATOR:-} "$tragora" "$@"; }

help=$(tragora --help | tr -s ' \n' '  ')
points=$(echo "$help" | sed -n 's/.*at most \([0-9][0-9,]*\) control points.*/\1/p' | tr -d ,)
frames=$(echo "$help" | sed -n 's/.*control points and \([0-9][0-9,]*\) frames.*/\1/p' | tr -d ,)
[ -n "$points" ] && [ -n "$frames" ] ||
  { echo "--help gives no limits (\"at most N control points and M frames\")"; exit 1; }

# n control points, one frame a segment and two on the last: n frames.
chain() {
  local k
  for ((k = 0; k < $1 - 2; k++)); do echo "$k 0 0  1 0 0  1"; done
  echo "$k 0 0  1 0 0  2"
  echo "$((k + 1)) 0 0  1 0 0  0"
}
# A path of n frames: segments of 64 frames (a power of two gives exactly
# its frames) and a last one of the 2 to 65 frames left over (every last
# count up to 107 gives exactly its frames).
long() {
  local k=$((($1 - 2) / 64)) i
  for ((i = 0; i < k; i++)); do echo "$i 0 0  1 0 0  64"; done
  echo "$k 0 0  1 0 0  $(($1 - 64 * k))"
  echo "$((k + 1)) 0 0  1 0 0  0"
}
run() { rm -f out.inc; tragora in.txt out.inc 2>err.txt; echo $?; }
if [ "$points" -le "$frames" ]; then
  chain "$points" > in.txt
  [ "$(run)" = 1 ] || fail "$points control points, as --help allows, were refused: $(cat err.txt)"
fi
chain $((points + 1)) > in.txt
[ "$(run)" = 0 ] && grep -q "more than $points control points" err.txt ||
  fail "$((points + 1)) control points were not refused as more than $points: $(cat err.txt)"
long "$frames" > in.txt
[ "$(run)" = 1 ] && [ "$(grep -c '#case' out.inc)" = "$frames" ] ||
  fail "a path of $frames frames, as --help allows, was not written: $(cat err.txt)"
long $((frames + 1)) > in.txt
[ "$(run)" = 0 ] && grep -q "at most $frames fit" err.txt ||
  fail "a path of $((frames + 1)) frames was not refused: $(cat err.txt)"
[ $failed = 0 ] && echo "--help's limits are the tool's: $points control points, $frames frames"
exit $failed

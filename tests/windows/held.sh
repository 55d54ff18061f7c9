#!/usr/bin/env bash
# A Windows build never empties or rewrites an include file that another
# program holds open without sharing its deletion (as fopen opens files), or
# without sharing its writing either: a complete run and a failed one leave
# it whole, say so, and end with status 0; once it is let go, a run replaces
# it.  The new file is committed to the disk (_commit) before it is moved
# over the old one, as wine's trace of the calls shows.  Runs the build under $TRAGORA_EMULATOR (wine).
#
# usage: held.sh tragora.exe hold_file.exe two_points.txt two_points.inc
set -u
tragora=$1
holder=$2
work=$(mktemp -d)
trap 'touch "$work/release"; wait; rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$3" path.txt
sed 's/$/\r/' "$4" > expected.inc
printf '0 0 0 a\n' > bad.txt
failed=0
fail() { echo "$1"; failed=1; }
run() { # expected-status args...; the message is left in $err
  local want=$1
  shift
  ${TRAGORA_EMULATOR:-} "$tragora" "$@" 2>err.txt
  local status=$?
  err=$(tr -d '\r' < err.txt)
  [ "$status" = "$want" ] || fail "$*: status $status, wanted $want: $err"
}
hidden() { ls -A | grep '^\.' ; }

# held_by SHARING COMPLETE FAILED LINKED: an include cut short, which a run
# may replace, held by a reader that shares SHARING (see hold_file); the
# messages (patterns) of a complete run, a failed run, and a complete run
# under another name of the file (a hard link, written in place).
held_by() {
  local sharing=$1 complete=$2 failed_run=$3 linked=$4
  rm -f ready release
  head -c 300 expected.inc > held.inc
  cp held.inc before.inc
  ${TRAGORA_EMULATOR:-} "$holder" held.inc ready release "$sharing" &
  local holder_pid=$!
  for _ in $(seq 200); do [ -e ready ] && break; sleep 0.05; done
  [ -e ready ] || fail "$sharing: the reader did not open the include file"

  run 0 path.txt held.inc
  grep -qx "$complete" <<<"$err" || fail "$sharing: complete run: message: $err"
  cmp -s held.inc before.inc || fail "$sharing: a complete run changed the held include file"
  run 0 bad.txt held.inc
  grep -qx "$failed_run" <<<"$err" || fail "$sharing: failed run: message: $err"
  cmp -s held.inc before.inc || fail "$sharing: a failed run emptied the held include file"
  ln held.inc linked.inc
  run 0 path.txt linked.inc
  grep -qx "$linked" <<<"$err" || fail "$sharing: in place: message: $err"
  cmp -s held.inc before.inc || fail "$sharing: a run in place rewrote the held include file"
  rm linked.inc
  [ -z "$(hidden)" ] || fail "$sharing: hidden files left: $(hidden)"

  touch release
  wait $holder_pid
  run 1 path.txt held.inc
  cmp -s held.inc expected.inc || fail "$sharing: the include file let go of was not replaced"
}
left='another program holds held.inc open; it is left as it is'
left_linked='another program holds linked.inc open; it is left as it is'
# A reader that lets the file be written but not deleted: the run finds it
# held when it comes to replace it (or rewrite it in place).
held_by fopen "Replacing Output: $left" "Reading Input: .*; $left" "\(Writing\|Replacing\) Output: $left_linked"
# One that does not let it be written either: the run cannot open it at all.
for sharing in read none; do
  held_by $sharing "Opening Output: $left" "Opening Output: $left" "Opening Output: $left_linked"
done

# The new file reaches the disk before it takes the old one's place.
WINEDEBUG=trace+msvcrt,trace+file ${TRAGORA_EMULATOR:-} "$tragora" path.txt held.inc 2>trace.txt
order=$(grep -a -o -e '_commit :ok' -e 'MoveFileWithProgressW (L"\.held\.inc\.' trace.txt | tr '\n' '|')
if grep -aq 'MoveFileWithProgressW' trace.txt; then
  [ "$order" = '_commit :ok|MoveFileWithProgressW (L".held.inc.|' ] ||
    fail "the new file was not committed before the move: $order"
else
  echo "this wine traces no calls: the commit before the move is not checked"
fi

[ $failed = 0 ] && echo "an include file held by another program is left whole"
exit $failed

#!/usr/bin/env bash
# A Windows build never empties or rewrites an include file that another
# program holds open without sharing its deletion (as fopen opens files): a
# complete run and a failed one leave it whole, say so, and end with status
# 0; once it is let go, a run replaces it.  The new file is committed to the
# disk (_commit) before it is moved over the old one, as wine's trace of the
# calls shows.  Runs the build under $TRAGORA_EMULATOR (wine).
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

# An include cut short, which a run may replace.
head -c 300 expected.inc > held.inc
cp held.inc before.inc

${TRAGORA_EMULATOR:-} "$holder" held.inc ready release &
holder_pid=$!
for _ in $(seq 200); do [ -e ready ] && break; sleep 0.05; done
[ -e ready ] || fail "the reader did not open the include file"

run 0 path.txt held.inc
grep -qx 'Replacing Output: another program holds held.inc open; it is left as it is' <<<"$err" ||
  fail "complete run: message: $err"
cmp -s held.inc before.inc || fail "a complete run changed the held include file"
run 0 bad.txt held.inc
grep -qx 'Reading Input: .*; another program holds held.inc open; it is left as it is' <<<"$err" ||
  fail "failed run: message: $err"
cmp -s held.inc before.inc || fail "a failed run emptied the held include file"
# Under another of its names (a hard link, written in place) it is not
# rewritten either.
ln held.inc linked.inc
run 0 path.txt linked.inc
grep -qx '\(Writing\|Replacing\) Output: another program holds linked.inc open; it is left as it is' <<<"$err" ||
  fail "in place: message: $err"
cmp -s held.inc before.inc || fail "a run in place rewrote the held include file"
rm linked.inc
[ -z "$(hidden)" ] || fail "hidden files left: $(hidden)"

touch release
wait $holder_pid
run 1 path.txt held.inc
cmp -s held.inc expected.inc || fail "the include file let go of was not replaced"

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

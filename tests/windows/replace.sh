#!/usr/bin/env bash
# A Windows build replaces its include file whole (through MoveFileEx), in
# text mode; refuses a file that it did not write; and after a failed
# run leaves no new file, the failed run's include and no new name.  A file
# with a second name (a hard link) is written in place, its failed run's
# include too; Ctrl-C removes the new file; runs at once leave one whole
# include file; a read-only one is refused and keeps its attribute.  Runs
# the build under $TRAGORA_EMULATOR (wine).
#
# usage: replace.sh path/to/tragora.exe two_points.txt two_points.inc
set -u
tragora=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$2" path.txt
sed 's/$/\r/' "$3" > expected.inc # the platform's text line ends
printf '0 0 0 a\n' > bad.txt
failed=0
fail() { echo "$1"; failed=1; }
run() { # expected-status args...; the message is left in err.txt
  local want=$1
  shift
  ${TRAGORA_EMULATOR:-} "$tragora" "$@" 2>err.txt
  local status=$?
  [ "$status" = "$want" ] || fail "$*: status $status, wanted $want: $(cat err.txt)"
}
left() { ls -A | grep -v -e '^err.txt$' -e '^expected.inc$' -e '^failed.inc$' | tr '\n' ' '; }

# An include file of an earlier run, cut short after its first case.
older() { head -n 8 expected.inc > "$1"; }
# The failed run's include for bad.txt, as Windows writes it.
failed_include() {
  head -n 1 expected.inc
  printf '#error "tragora: Reading Input: line 1: tangent x of control point 1 is not a number: \\"a\\""\r\n'
}
failed_include > failed.inc

run 1 path.txt path.inc
cmp -s path.inc expected.inc || fail "a new include file is not the expected one"
older path.inc
before=$(stat -c %i path.inc)
run 1 path.txt path.inc
cmp -s path.inc expected.inc || fail "an older include file was not replaced"
[ "$(stat -c %i path.inc)" != "$before" ] || fail "the include file was written in place, not replaced"

printf 'notes I wrote\r\n' > notes.txt
run 0 path.txt notes.txt
tr -d '\r' < err.txt | grep -qx 'Opening Output: notes.txt was not written by tragora; remove it or choose another name' ||
  fail "notes: message: $(cat err.txt)"
[ "$(cat notes.txt)" = "$(printf 'notes I wrote\r\n')" ] || fail "the notes were changed"

run 0 bad.txt path.inc
cmp -s path.inc failed.inc || fail "a failed run did not leave its include: $(cat path.inc)"
run 0 bad.txt new.inc
[ -e new.inc ] && fail "a failed run made its new name"
[ "$(left)" = "bad.txt notes.txt path.inc path.txt " ] || fail "files left: $(left)"

# A hard link: written in place, so both names keep one file.
older path.inc
ln path.inc hard.inc
before=$(stat -c %i path.inc)
run 1 path.txt hard.inc
cmp -s path.inc expected.inc && cmp -s hard.inc expected.inc || fail "the hard link was broken"
[ "$(stat -c %i hard.inc)" = "$before" ] || fail "the hard link was not written in place"
run 0 bad.txt hard.inc
cmp -s path.inc failed.inc || fail "a failed run did not leave its include in place: $(cat path.inc)"
run 1 path.txt hard.inc
cmp -s path.inc expected.inc || fail "the failed run's include was not replaced in place"
[ "$(left)" = "bad.txt hard.inc notes.txt path.inc path.txt " ] || fail "files left: $(left)"

# Runs at once on one include file leave it whole, and no new file.
pids=()
for k in 1 2 3 4 5 6; do
  ${TRAGORA_EMULATOR:-} "$tragora" path.txt together.inc 2>"err$k.txt" &
  pids+=($!)
done
for k in 0 1 2 3 4 5; do
  wait "${pids[$k]}"
  status=$?
  [ "$status" = 1 ] || fail "run $k at once: status $status: $(cat "err$((k + 1)).txt")"
done
rm -f err[1-6].txt
cmp -s together.inc expected.inc || fail "runs at once did not leave one whole include file"
[ "$(left)" = "bad.txt hard.inc notes.txt path.inc path.txt together.inc " ] || fail "files left: $(left)"

# Ctrl-C (wine turns SIGINT into the console's Ctrl-C event) while the run
# waits on a FIFO input: the new file goes, the include file stays.
mkfifo in.fifo
cp expected.inc before.inc
cp expected.inc wait.inc
${TRAGORA_EMULATOR:-} "$tragora" in.fifo wait.inc 2>err.txt &
run_pid=$!
sleep 60 > in.fifo & # the writer that keeps the run waiting
writer=$!
for _ in $(seq 100); do ls -A | grep -q '^\.wait\.inc\.' && break; sleep 0.1; done
ls -A | grep -q '^\.wait\.inc\.' || fail "Ctrl-C: the run made no new file to remove"
kill -INT $run_pid
for _ in $(seq 100); do kill -0 $run_pid 2>/dev/null || break; sleep 0.1; done
kill -0 $run_pid 2>/dev/null && { fail "Ctrl-C did not end the run"; kill -KILL $run_pid; }
wait $run_pid
kill $writer 2>/dev/null
wait $writer 2>/dev/null
ls -A | grep -q '^\.wait\.inc\.' && fail "Ctrl-C left the new file: $(left)"
cmp -s wait.inc before.inc || fail "Ctrl-C changed the include file"

# A read-only include file (attrib +r), which Windows lets no one write, an
# administrator neither: refused by a complete run and a failed one, under
# its only name (replaced) and under a second name (written in place), it
# keeps its contents and the attribute; made writable again, it is replaced.
read_only() { ${TRAGORA_EMULATOR:-} attrib "$1" | tr -d '\r' | sed 's/[A-Za-z]:\\.*//' | grep -q R; }
older ro.inc
older ro_linked.inc
ln ro_linked.inc ro_link.inc
cp ro.inc before.inc
for out in ro.inc ro_link.inc; do
  ${TRAGORA_EMULATOR:-} attrib +r $out
  read_only $out || fail "attrib +r did not make $out read-only"
  for in in path.txt bad.txt; do
    run 0 $in $out
    tr -d '\r' < err.txt | grep -qx 'Opening Output: Permission denied' ||
      fail "read-only $out, $in: message: $(cat err.txt)"
    cmp -s $out before.inc || fail "read-only $out, $in: the include file was changed"
    read_only $out || fail "read-only $out, $in: the include file lost its read-only attribute"
  done
done
ls -A | grep -q '^\.ro' && fail "read-only: hidden files left: $(left)"
${TRAGORA_EMULATOR:-} attrib -r ro.inc
run 1 path.txt ro.inc
cmp -s ro.inc expected.inc || fail "the include file made writable again was not replaced"

[ $failed = 0 ] && echo "the include file is replaced whole, and only an include file"
exit $failed

#!/usr/bin/env bash
# The README's shell function and make rule for tragora's exit status (1 for
# success): a good run lets the next command run, a failed one stops it, and
# make removes what the failed run left, so that the next make tries again.
#
# usage: status_recipes.sh path/to/tragora control-points.txt
set -u
tragora=$(realpath "$1")
points=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0

# The function, as README.md gives it, with the built binary for "tragora".
tragora() { ${TRAGORA_EMULATOR:-} "$tragora" "$@"; }
tragora_ok() { tragora "$@"; [ $? -eq 1 ]; }
cp "$points" good.txt
echo "not numbers" > bad.txt
tragora_ok good.txt good.inc && next=ran || next=stopped
[ "$next" = ran ] || { echo "function: a good run stopped the next command"; failed=1; }
tragora_ok bad.txt bad.inc 2>/dev/null && next=ran || next=stopped
[ "$next" = stopped ] || { echo "function: a failed run let the next command run"; failed=1; }

# The make rule, with .DELETE_ON_ERROR: so that the empty include file a
# failed run leaves is removed, and the next make runs tragora again instead
# of taking it as up to date.
printf '.DELETE_ON_ERROR:\n%%.inc: %%.txt\n\ttragora $< $@; test $$? -eq 1\n' > Makefile
cat > tragora <<SH
#!/bin/sh
exec ${TRAGORA_EMULATOR:-} "$tragora" "\$@"
SH
chmod +x tragora
rm -f good.inc bad.inc
PATH="$work:$PATH" make -s good.inc >/dev/null 2>&1 || { echo "make: a good run failed"; failed=1; }
[ -s good.inc ] || { echo "make: no include file"; failed=1; }
PATH="$work:$PATH" make -s bad.inc >/dev/null 2>&1 && { echo "make: a failed run succeeded"; failed=1; }
[ -e bad.inc ] && { echo "make: a failed run left its include file"; failed=1; }
PATH="$work:$PATH" make -s bad.inc >/dev/null 2>&1 && { echo "make: the second make took a failed run as up to date"; failed=1; }

# The same with --zero-on-success: the shell's && and a plain make rule.
tragora --zero-on-success good.txt good2.inc && next=ran || next=stopped
[ "$next" = ran ] || { echo "--zero-on-success: a good run stopped the next command"; failed=1; }
tragora --zero-on-success bad.txt bad2.inc 2>/dev/null && next=ran || next=stopped
[ "$next" = stopped ] || { echo "--zero-on-success: a failed run let the next command run"; failed=1; }
printf '.DELETE_ON_ERROR:\n%%.inc: %%.txt\n\ttragora --zero-on-success $< $@\n' > Makefile
rm -f good.inc bad.inc
PATH="$work:$PATH" make -s good.inc >/dev/null 2>&1 || { echo "make --zero-on-success: a good run failed"; failed=1; }
[ -s good.inc ] || { echo "make --zero-on-success: no include file"; failed=1; }
PATH="$work:$PATH" make -s bad.inc >/dev/null 2>&1 && { echo "make --zero-on-success: a failed run succeeded"; failed=1; }
[ -e bad.inc ] && { echo "make --zero-on-success: a failed run left its include file"; failed=1; }
[ $failed = 0 ] && echo "the shell function and the make rule see success as status 1, and as 0 with --zero-on-success"
exit $failed

#!/usr/bin/env bash
# The guide's list of the frame counts that give a segment one frame more, run
# through tragora: every count from 1 to 998 on a middle segment and from 2
# to 1000 on the last segment, each compared with the list (the last segment:
# the listed counts plus one, but 253), and the long counts of the guide's
# table.  The guide's rule that needs no list (a power of two, or any count
# up to 106, on a middle segment; one more than a power of two, or any count
# from 2 to 107, on the last) against the list.  Also the shell function that
# gives a path's frame count, on a path that fits and on one that does not.
#
# usage: frame_counts.sh path/to/tragora docs/guide.md
set -u
tragora=$(realpath "$1")
guide=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
tragora() { ${TRAGORA_EMULATOR:-} "$tragora" "$@"; }

# The list: the text block after the sentence that introduces it.
listed=$(awk '/give one on a middle segment:/ { found = 1; next }
  found && /```/ { if (inside) exit; inside = 1; next }
  inside { print }' "$guide" | tr -s ' \n' '\n\n' | grep .)
[ "$(echo "$listed" | wc -l)" = 381 ] || { echo "the guide's list does not hold 381 counts"; exit 1; }
declare -A extra
for f in $listed; do extra[$f]=1; done

# The rule, as the list gives it: no middle count up to 106 and no power of
# two in the list, so no last count up to 107 and none one more than a power
# of two gives an extra frame either (253, the last segment's exception, is
# neither).
for f in $listed; do
  [ "$f" -gt 106 ] || { echo "the guide's rule: $f is listed, yet counts up to 106 give no extra frame"; failed=1; }
  [ $((f & (f - 1))) != 0 ] || { echo "the guide's rule: $f is listed, yet it is a power of two"; failed=1; }
done

# The frames of control-point file $1.
count() { tragora "$1" f.inc; [ $? -eq 1 ] || { echo "tragora $1 failed"; return 1; }; grep -c '#case' f.inc; }
for ((f = 1; f <= 998; f++)); do
  printf '0 0 0  1 0 0  %d\n1 0 0  1 0 0  2\n2 0 0  1 0 0  0\n' "$f" > middle.txt
  want=$((f + 2 + ${extra[$f]:-0}))
  got=$(count middle.txt)
  [ "$got" = "$want" ] || { echo "a middle segment of $f frames: $((got - 2)) frames, the guide says $((want - 2))"; failed=1; }
done
for ((f = 2; f <= 1000; f++)); do
  printf '0 0 0  1 0 0  %d\n1 0 0  1 0 0  0\n' "$f" > last.txt
  more=${extra[$((f - 1))]:-0}
  [ "$f" = 253 ] && more=0
  want=$((f + more))
  got=$(count last.txt)
  [ "$got" = "$want" ] || { echo "a last segment of $f frames: $got frames, the guide says $want"; failed=1; }
done

# The long counts the guide's table names: a middle segment of F frames (then
# a last one of 2), or a last segment of F, and the frames it gives.
for row in "middle 8186 8185" "middle 8416 8418" "middle 16384 16384" "middle 24000 24002" \
    "middle 30000 30010" "middle 8192 8192" "last 8193 8193" "last 16385 16385"; do
  set -- $row
  if [ "$1" = middle ]; then
    printf '0 0 0  1 0 0  %d\n1 0 0  1 0 0  2\n2 0 0  1 0 0  0\n' "$2" > long.txt
    got=$(($(count long.txt) - 2))
  else
    printf '0 0 0  1 0 0  %d\n1 0 0  1 0 0  0\n' "$2" > long.txt
    got=$(count long.txt)
  fi
  [ "$got" = "$3" ] || { echo "a $1 segment of $2 frames: $got frames, the guide says $3"; failed=1; }
  grep -q "$(echo "$2" | sed 's/\(.*\)\(...\)$/\1,\2/')" "$guide" ||
    { echo "the guide does not name the count $2"; failed=1; }
done
rm -f long.txt

# The function, as the guide gives it, with the built binary for "tragora".
eval "$(grep -m1 -E '^ *frames\(\) \{' "$guide")"
declare -F frames >/dev/null || { echo "the guide's frames function not found"; exit 1; }
printf '0 0 0  1 0 0  107\n1 0 0  1 0 0  2\n2 0 0  1 0 0  0\n' > path.txt
rm -f f.inc middle.txt last.txt
got=$(frames path.txt 2>&1)
[ "$got" = 110 ] || { echo "frames path.txt: '$got', not 110"; failed=1; }
[ -z "$(ls -A)" ] || [ "$(ls -A)" = path.txt ] || { echo "frames left files: $(ls -A)"; failed=1; }
# Powers of two step exactly: 16384 frames and a last segment of 16385, two
# frames more than fit.
printf '0 0 0  1 0 0  16384\n1 0 0  1 0 0  16385\n2 0 0  1 0 0  0\n' > path.txt
got=$(frames path.txt 2>&1)
case $got in *"the control points ask for 32769 positions; at most 32767 fit"*) ;; *) false ;; esac ||
  { echo "frames of a long path: '$got'"; failed=1; }
[ $failed = 0 ] && echo "the guide's extra frames are the tool's, for every count up to 1000"
exit $failed

#!/usr/bin/env bash
# The command on a preview scene's first line, run by the shell exactly as
# written there (at a smaller size), renders the scene into the picture
# POV-Ray names after it, for names with a blank, a quote, a double quote,
# an =, a backslash, the shell's patterns, bytes below a blank and DEL, and
# letters outside ASCII, which POV-Ray itself cannot open.  A scene named
# with a line end at its end is named in a way bash takes and dash does
# not: that command runs in bash.
#
# usage: preview_names.sh path/to/tragora-preview points.txt
# Exits 77 (skipped) when povray is not installed.
. "$(dirname "$0")/common.sh" 2 "$@"
preview=$(realpath "$1")
points=$(realpath "$2")
cd "$work" || exit 1
mkdir v1.2

failed=0
# Runs the command on the first line of the scene $1 with the shell $2 and
# checks that it wrote the picture $3.
render() {
  local command status
  command=$(head -1 "$1" | sed -n 's/^.*render it with: //p')
  command=${command/+W800 +H600 +A/+W32 +H24}
  "$2" -c "$command" >"$work/out.txt" 2>&1
  status=$?
  if [ $status != 0 ] || ! head -c 4 "$3" 2>/dev/null | grep -q PNG; then
    echo "$(printf %q "$1"): $command: status $status, no picture $(printf %q "$3")"
    tail -5 "$work/out.txt"
    failed=1
  fi
  rm -f "$3"
}

cp "$points" path.txt
for name in "plain" "my path" "it's mine" 'say "hi"' "łódź 路径" "it's é" "a=b" 'back\slash' \
  'back\path' 'a*b' 'a?b' 'a[b]' $'tab\there' $'new\nline' $'del\x7f' $'a\n\x01\n\'b\n%b' \
  $'end\n\n'; do
  cp "$points" "$name.txt"
  ${TRAGORA_EMULATOR:-} "$preview" "$name.txt" || [ $? = 1 ] || { echo "$name: tragora-preview failed"; failed=1; continue; }
  render "${name}_preview.pov" sh "${name}_preview.png"
done
# Names given for the scene: without an extension in a folder with a dot,
# and one that ends in a line end.
for scene in 'v1.2/łódź' 'v1.2/say "hi"' $'ends\n'; do
  ${TRAGORA_EMULATOR:-} "$preview" path.txt "$scene" || [ $? = 1 ] || { echo "$scene: tragora-preview failed"; failed=1; continue; }
  case $scene in
    *$'\n') render "$scene" bash "$scene.png" ;;
    *) render "$scene" sh "$scene.png" ;;
  esac
done
[ $failed = 0 ] && echo "every name renders by the command on its scene's first line"
exit $failed

#!/usr/bin/env bash
# The command on a preview scene's first line, run by the shell exactly as
# written there (at a smaller size), renders the scene into the picture
# POV-Ray names after it, for names with a blank, a quote, a double quote
# and letters outside ASCII, which POV-Ray itself cannot open.
#
# usage: preview_names.sh path/to/tragora-preview points.txt
# Exits 77 (skipped) when povray is not installed.
set -u
preview=$(realpath "$1")
points=$(realpath "$2")
command -v povray >/dev/null || { echo "povray is not installed: skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export HOME=$work # no user configuration of POV-Ray

failed=0
for name in "plain" "my path" "it's mine" 'say "hi"' "łódź 路径" "it's é"; do
  cp "$points" "$name.txt"
  ${TRAGORA_EMULATOR:-} "$preview" "$name.txt" || [ $? = 1 ] || { echo "$name: tragora-preview failed"; failed=1; continue; }
  command=$(head -1 "${name}_preview.pov" | sed -n 's/^.*render it with: //p')
  command=${command/+W800 +H600 +A/+W32 +H24}
  sh -c "$command" >"$work/out.txt" 2>&1
  status=$?
  if [ $status != 0 ] || ! head -c 4 "${name}_preview.png" 2>/dev/null | grep -q PNG; then
    echo "$name: $command: status $status, no picture ${name}_preview.png"
    tail -5 "$work/out.txt"
    failed=1
  fi
  rm -f "${name}_preview.png"
done
[ $failed = 0 ] && echo "every name renders by the command on its scene's first line"
exit $failed

# The start every POV-Ray script shares, sourced first with the count of
# arguments the script needs and the script's arguments:
#
#   . "$(dirname "$0")/common.sh" 2 "$@"
#
# It stops with status 2 and the script's "# usage:" line when arguments are
# missing, and with status 77 (skipped) when povray is not installed; then
# makes the scratch folder $work, removed however the script ends, and makes
# it HOME, so that no user configuration of POV-Ray is read.  The script
# takes its arguments' real paths and then enters $work.
set -u
if [ $(($# - 1)) -lt "$1" ]; then
  sed -n 's/^# usage: /usage: /p' "$0" >&2
  exit 2
fi
command -v povray >/dev/null || { echo "povray is not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work

# What a scene printed with #debug as "NAME=x,y,z" (or "NAME=x"): seen OUTPUT NAME.
seen() { echo "$1" | sed -n "s/^$2=//p"; }
# The #debug line that prints the vector $2 as "$1=x,y,z", to six decimals.
vdebug() { echo "#debug concat(\"$1=\", str($2.x, 0, 6), \",\", str($2.y, 0, 6), \",\", str($2.z, 0, 6), \"\\n\")"; }

# Renders scene.pov and checks that POV-Ray stopped with the message $1 (its
# line breaks and indents taken out) and wrote no picture; prints what
# POV-Ray said otherwise.
stops_with() {
  povray -D +Iscene.pov +Oscene.png +W8 +H8 >render.log 2>&1
  local said
  said=$(tr -s ' \n' '  ' <render.log)
  if [[ $said != *"Parse halted by #error directive: $1"* ]] || [ -e scene.png ]; then
    echo "FAIL: POV-Ray did not stop with: $1"
    cat render.log
    return 1
  fi
}

#!/usr/bin/env bash
# Checks the Windows zip that `cmake --build build-mingw --target package`
# made: unpacked (into a folder whose name a Windows user could have), it
# holds tragora.exe, README.txt (UTF-8 with a byte order mark) and LICENSE.txt
# with CR LF line ends, the guide, the reference, the other documents and
# both manual pages as text of the same kind in docs (their links to one
# another's .md names made .txt), and the examples with their scenes;
# tragora.exe, run
# in the unpacked examples folder under $TRAGORA_EMULATOR (wine), writes the
# same include files as the reference build, and tragora-preview.exe writes
# figure8's preview there.
#
# usage: check_zip.sh tragora-*-windows-*.zip reference-tragora
set -u
# The folder's name is UTF-8, and wine turns Unix names into Windows ones
# through the locale's character set: in the C locale (an empty environment,
# as CI's may be) it could not even start the program there.
export LC_ALL=C.UTF-8
zip=$(realpath "$1")
reference=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "$*"; failed=1; }

unpacked="$work/Müller Łukasz/Downloads"
mkdir -p "$unpacked" && cd "$unpacked" || exit 1
unzip -q "$zip" || { echo "unzip failed"; exit 1; }
top=$(basename "$zip" .zip)
[ -d "$top" ] || { echo "the zip does not unpack into $top"; exit 1; }
cd "$top" || exit 1
texts="README.txt docs/guide.txt docs/reference.txt docs/windows.txt docs/developing.txt
  docs/tragora.1.txt docs/tragora-preview.1.txt"
for f in tragora.exe tragora-preview.exe LICENSE.txt $texts examples/figure8.txt examples/figure8.pov \
    examples/figure8_overview.pov examples/preview.inc docs/figure8_preview.png; do
  [ -f "$f" ] || fail "missing $f"
done
for f in LICENSE.txt $texts; do
  [ -s "$f" ] && ! grep -q $'[^\r]$' "$f" && ! grep -q $'^$' "$f" || fail "$f: not CR LF text"
done
grep -q 'MIT License' LICENSE.txt || fail "LICENSE.txt is not the MIT licence"
for f in $texts; do
  [ "$(head -c 3 "$f")" = $'\xef\xbb\xbf' ] || fail "$f is not marked as UTF-8"
done
grep -q 'docs/guide\.txt' README.txt || fail "README.txt does not link to docs/guide.txt"
grep -Eq '\]\([^)]*\.md[#)]' $texts && fail "a text file links to a .md file the zip does not hold"
grep -q 'tragora-preview --help' docs/tragora-preview.1.txt ||
  fail "docs/tragora-preview.1.txt is not the preview's manual page as text"
grep -q $'\b' docs/tragora.1.txt && fail "docs/tragora.1.txt holds overstrikes, not plain text"

cd examples || exit 1
for example in *.txt; do
  name=${example%.txt}
  ${TRAGORA_EMULATOR:-} ../tragora.exe "$example" "$name.inc" </dev/null
  status=$?
  [ "$status" = 1 ] || fail "tragora.exe $example: status $status"
  "$reference" "$example" "$work/$name.inc"
  [ "$(tr -d '\r' < "$name.inc")" = "$(cat "$work/$name.inc")" ] ||
    fail "$name.inc differs from the reference build's"
done
# README's example: the preview of figure8 in the examples folder, beside
# the hand-made overview scenes.
${TRAGORA_EMULATOR:-} ../tragora-preview.exe figure8.txt </dev/null
status=$?
[ "$status" = 1 ] || fail "tragora-preview.exe figure8.txt: status $status"
[ "$(head -c 19 figure8_preview.pov 2>/dev/null)" = "// tragora-preview " ] ||
  fail "tragora-preview.exe figure8.txt wrote no figure8_preview.pov"
[ $failed = 0 ] && echo "$top.zip: the files in place, tragora.exe runs every example as unpacked"
exit $failed

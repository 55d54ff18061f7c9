#!/usr/bin/env bash
# Checks the Debian package that `cmake --build build --target package`
# made: lintian finds no error, it holds the programs, the compressed manual
# pages, README, the guide, the reference and the other documents with the
# examples, the copyright file and the changelog, its
# dependency on libc6 was computed, and the program it holds runs.
#
# usage: check_deb.sh tragora_*.deb control-points.txt
set -u
deb=$(realpath "$1")
points=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "$*"; failed=1; }

lintian --fail-on error --suppress-tags initial-upload-closes-no-bugs "$deb" ||
  fail "lintian found errors"
dpkg-deb -f "$deb" Depends | grep -Eq '^libc6 \(>= [0-9.]+\)$' ||
  fail "Depends: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -x "$deb" "$work/root" || { echo "dpkg-deb -x failed"; exit 1; }
doc=usr/share/doc/tragora
for f in usr/bin/tragora usr/bin/tragora-preview usr/share/man/man1/tragora.1.gz \
    usr/share/man/man1/tragora-preview.1.gz $doc/README.md $doc/copyright \
    $doc/changelog.Debian.gz $doc/examples/figure8.txt $doc/examples/figure8.pov \
    $doc/examples/preview.inc $doc/docs/figure8_preview.png $doc/docs/guide.md \
    $doc/docs/reference.md $doc/docs/windows.md $doc/docs/developing.md; do
  [ -f "$work/root/$f" ] || fail "missing /$f"
done
grep -q '^License: Expat$' "$work/root/$doc/copyright" || fail "the copyright file names no licence"
"$work/root/usr/bin/tragora" "$points" "$work/path.inc"
status=$?
[ "$status" = 1 ] || fail "the packaged tragora ended with status $status"
grep -q '#switch(HERMITE_FRAME)' "$work/path.inc" || fail "no include file written"
[ $failed = 0 ] && echo "$(basename "$deb"): no lintian error, the files in place, the program runs"
exit $failed

#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that the prefix holds
# the programs, their manual pages, README and the documents of docs/ with
# the examples and the copyright file, and that the installed programs run.
#
# usage: check_install.sh build-directory control-points.txt
set -u
build=$1
points=$(realpath "$2")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "cmake --install failed"; exit 1; }
failed=0
for f in bin/tragora bin/tragora-preview share/man/man1/tragora.1 \
    share/man/man1/tragora-preview.1 share/doc/tragora/examples/figure8.txt \
    share/doc/tragora/examples/figure8.pov share/doc/tragora/examples/preview.inc \
    share/doc/tragora/README.md share/doc/tragora/docs/figure8_preview.png \
    share/doc/tragora/docs/first_animation.png share/doc/tragora/docs/guide.md \
    share/doc/tragora/docs/reference.md share/doc/tragora/docs/windows.md \
    share/doc/tragora/docs/developing.md share/doc/tragora/copyright; do
  [ -f "$prefix/$f" ] || { echo "missing $f"; failed=1; }
done
[ -x "$prefix/bin/tragora" ] || { echo "bin/tragora is not executable"; exit 1; }
${TRAGORA_EMULATOR:-} "$prefix/bin/tragora" "$points" "$prefix/path.inc"
status=$?
[ "$status" = 1 ] || { echo "installed tragora ended with status $status"; failed=1; }
grep -q '#switch(HERMITE_FRAME)' "$prefix/path.inc" || { echo "no include file written"; failed=1; }
${TRAGORA_EMULATOR:-} "$prefix/bin/tragora-preview" "$points" "$prefix/path.pov"
status=$?
[ "$status" = 1 ] || { echo "installed tragora-preview ended with status $status"; failed=1; }
grep -q '^// tragora-preview ' "$prefix/path.pov" || { echo "no preview scene written"; failed=1; }
[ -e "$prefix/share/doc/tragora/examples/figure8.inc" ] && { echo "a rendered include file was installed"; failed=1; }
[ $failed = 0 ] && echo "installed bin/tragora, bin/tragora-preview, the manual pages, README, the documents and the examples; both run"
exit $failed

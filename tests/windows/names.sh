#!/usr/bin/env bash
# A Windows build takes file names outside the ANSI code page, given as
# arguments or typed through a pipe (as UTF-8), in a folder with a blank and
# such letters: the same-file guard and the replacement of the include file
# work on them, and a name's 254-byte limit counts its UTF-8 bytes.  A build
# without the manifest stands for Windows before 10 1903: it refuses such
# names instead of opening a best-fit other file.  Runs under
# $TRAGORA_EMULATOR (wine).
#
# usage: names.sh tragora.exe tragora_no_manifest.exe two_points.txt two_points.inc
set -u
# Wine turns Unix file names into Windows ones through the locale's
# character set: in the C locale (an empty environment, as CI's may be) every
# name outside ASCII is lost before the program sees it.  The names here are
# UTF-8, as on any user's system.
export LC_ALL=C.UTF-8
tragora=$1
ansi=$2
points=$3
include=$(tr -d '\r' < "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
fail() { echo "$*"; failed=1; }

# run [exe] args... < stdin: the status in $status, stderr in $err
run() {
  local exe=$tragora
  [ "${1:-}" = --ansi ] && { exe=$ansi; shift; }
  ${TRAGORA_EMULATOR:-} "$exe" "$@" >out.txt 2>err.txt
  status=$?
  err=$(tr -d '\r' < err.txt)
}
# written name: the include file is the path of the control points
written() {
  [ "$status" = 1 ] || fail "$1: status $status: $err"
  [ -f "$1" ] && [ "$(tr -d '\r' < "$1")" = "$include" ] || fail "$1: not the include file"
}

mkdir 'Müller Łukasz'
cp "$points" 'łódź_路径.txt'
cp "$points" 'Müller Łukasz/punkty_ż.txt'

# Arguments, with Windows and POSIX separators.
run 'łódź_路径.txt' 'wynik_路径.inc' < /dev/null
written 'wynik_路径.inc'
run 'Müller Łukasz\punkty_ż.txt' 'Müller Łukasz\ścieżka.inc' < /dev/null
written 'Müller Łukasz/ścieżka.inc'
rm 'Müller Łukasz/ścieżka.inc'
run 'Müller Łukasz/punkty_ż.txt' 'Müller Łukasz/ścieżka.inc' < /dev/null
written 'Müller Łukasz/ścieżka.inc'

# Typed through a pipe, with the CR LF line ends of a Windows echo.
printf 'Müller Łukasz\\punkty_ż.txt\r\nMüller Łukasz\\wpisane_路.inc\r\n' > answers.txt
run < answers.txt
written 'Müller Łukasz/wpisane_路.inc'
run 'łódź_路径.txt' < <(printf 'łódź_wpisane.inc\n')
written 'łódź_wpisane.inc'

# The same-file guard: the same name, and a hard link of another name.
ln 'łódź_路径.txt' 'Müller Łukasz/łącze_路.txt'
for out in 'łódź_路径.txt' 'Müller Łukasz\łącze_路.txt'; do
  run 'łódź_路径.txt' "$out" < /dev/null
  [ "$status" = 0 ] || fail "$out: status $status"
  [ "$err" = 'Opening Output: same file as the input, which it would empty' ] ||
    fail "$out: message: $err"
done
cmp -s 'łódź_路径.txt' "$points" || fail "the control points were changed"

# Replacing: an include file is replaced by a complete run and by a failed
# one's include (its #error line) after a failure; another file is left alone.
printf '1 2 3\n' > 'zła_ścieżka.txt'
run 'zła_ścieżka.txt' 'wynik_路径.inc' < /dev/null
[ "$status" = 0 ] && grep -q '^#error "tragora: Reading Input: ' 'wynik_路径.inc' ||
  fail "a failed run left the include file: status $status"
run 'łódź_路径.txt' 'wynik_路径.inc' < /dev/null
written 'wynik_路径.inc'
printf 'notatki\n' > 'notatki_ł.txt'
run 'zła_ścieżka.txt' 'notatki_ł.txt' < /dev/null
[ "$status" = 0 ] && [ "$(cat 'notatki_ł.txt')" = notatki ] || fail "another file was changed"

# The limit counts bytes: 125 two-byte letters and .txt are 254 bytes.
name254=$(printf 'ł%.0s' $(seq 125)).txt
cp "$points" "$name254"
run "$name254" 'długa.inc' < /dev/null
written 'długa.inc'
run "x$name254" 'długa2.inc' < /dev/null
[ "$status" = 0 ] && [ "$err" = 'Opening Input: File name too long' ] && [ ! -e 'długa2.inc' ] ||
  fail "a name of 255 bytes: status $status: $err"

# Without the manifest (Windows before 10 1903) a name outside code page 1252
# is refused before any file is opened; one inside it works.
run --ansi 'łódź_路径.txt' 'ansi.inc' < /dev/null
[ "$status" = 0 ] && [ ! -e ansi.inc ] &&
  [ "$err" = 'Reading Command Line: a name has characters outside code page 1252; Windows 10 version 1903 or later takes any name' ] ||
  fail "without the manifest: status $status: $err"
cp "$points" 'café.txt'
run --ansi 'café.txt' 'crème.inc' < /dev/null
written 'crème.inc'
# The program's own folder may have any name.
mkdir 'Łukasz 路' && cp "$ansi" 'Łukasz 路/' || exit 1
ansi="$work/Łukasz 路/$(basename "$ansi")"
run --ansi 'café.txt' 'w_folderze.inc' < /dev/null
written 'w_folderze.inc'

[ $failed = 0 ] && echo "names outside the ANSI code page work as arguments and typed"
exit $failed

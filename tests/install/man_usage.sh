#!/usr/bin/env bash
# The manual page gives the program's usage as the program itself does: the
# usage line of --help (its words, wherever the lines break) stands in the
# formatted page, and so does the usage line the program prints on standard
# error when it is started without a name (tragora-preview's refusal; tragora
# asks for the names instead).  A page left behind when an option is added
# fails here.
# usage: man_usage.sh program page.1   (exits 77, skipped, without groff)
set -u
command -v groff >/dev/null || { echo "groff is not installed: skipped"; exit 77; }
program=$1
page=$2
failed=0
# Words with every run of white space made one blank.
words() { tr -s ' \n\t' '   ' | sed 's/^ //; s/ $//'; }
# The page as text, on lines too long to break, with no hyphenation.
text=$(groff -man -Tutf8 -P-cbou -rLL=400n -rHY=0 "$page" 2>/dev/null | words)
usage=$(${TRAGORA_EMULATOR:-} "$program" --help | sed -n '1,/^$/p' | words | sed 's/^usage: //')
[ -n "$usage" ] || { echo "$program --help gave no usage"; exit 1; }
case $text in *"$usage"*) ;; *) echo "$page lacks the usage of --help: $usage"; failed=1 ;; esac
refusal=$(${TRAGORA_EMULATOR:-} "$program" </dev/null 2>&1 >/dev/null | grep '^usage: ' | words)
if [ -n "$refusal" ]; then
  case $text in *"$refusal"*) ;; *) echo "$page lacks the message without a name: $refusal"; failed=1 ;; esac
fi
[ $failed = 0 ] && echo "$page gives $(basename "$program")'s usage"
exit $failed

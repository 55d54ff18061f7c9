#!/usr/bin/env bash
# Formats the manual page with every groff warning on; any warning fails.
# usage: lint_man.sh page.1   (exits 77, skipped, without groff)
set -u
command -v groff >/dev/null || { echo "groff is not installed: skipped"; exit 77; }
warnings=$(groff -man -ww -z "$1" 2>&1)
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }
echo "$1: no warnings"

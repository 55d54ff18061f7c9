#!/usr/bin/env bash
# Runs the fuzz target for a bounded time on a working corpus seeded from the
# given folders; any crash, sanitizer report, trap or hang fails.
# usage: run_fuzzer.sh fuzz-binary seconds corpus-dir seed-dir...
set -u
fuzzer=$1 seconds=$2 corpus=$3
shift 3
mkdir -p "$corpus"
for seeds in "$@"; do
  cp "$seeds"/*.txt "$corpus"/ 2>/dev/null
done
artifacts=$(dirname "$corpus")/findings
mkdir -p "$artifacts"
"$fuzzer" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=8192 -print_final_stats=1 -artifact_prefix="$artifacts/"
status=$?
if [ $status != 0 ]; then
  echo "fuzzer finding (status $status), inputs in $artifacts:"
  ls -l "$artifacts"
  # libFuzzer ends a finding with 77, which ctest would read as "skipped".
  exit 1
fi
exit 0

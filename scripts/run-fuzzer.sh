#!/usr/bin/env bash
# run-fuzzer.sh <fuzzer> <seed corpus> <work dir> <seconds> [libFuzzer flags of the target...]
# Runs one libFuzzer target for a bounded time on a copy of its seed corpus.
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=$4
shift 4
rm -rf "$work" && mkdir -p "$work"
if [ -d "$seeds" ]; then cp -r "$seeds"/. "$work"/; fi
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$@" "$work"

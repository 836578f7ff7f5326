#!/usr/bin/env bash
# Configures (once) and builds Zorvik into build/ ; the runnable tree is build/dist/.
# BUILD_DIR and CMAKE_ARGS may be set by the caller.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(nproc)}
# Configure every time (a few seconds): subsystem folders join the build at configure time.
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" ${CMAKE_ARGS:-} >/dev/null
else
  cmake -S "$root" -B "$build" -G Ninja ${CMAKE_ARGS:-}
fi
cmake --build "$build" --parallel "$jobs" "$@"

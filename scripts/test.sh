#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (then each fuzz target for a bounded time).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
cd "$root/build"
ctest --output-on-failure --parallel "${JOBS:-$(nproc)}" --timeout 600 -LE '^fuzz$'

# Fuzz targets: a clang build with libFuzzer, each target run for ZORVIK_FUZZ_SECONDS on its seeds.
if [ "${ZORVIK_SKIP_FUZZ:-0}" != 1 ]; then
  BUILD_DIR="$root/build-fuzz" \
  CMAKE_ARGS="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZORVIK_FUZZ=ON -DZORVIK_BUILD_BENCH=OFF -DZORVIK_FUZZ_SECONDS=${ZORVIK_FUZZ_SECONDS:-15}" \
    bash "$root/scripts/build.sh" --target fuzzers
  cd "$root/build-fuzz"
  ctest --output-on-failure --parallel "${JOBS:-$(nproc)}" -L '^fuzz$'
fi

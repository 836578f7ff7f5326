#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then two stages in builds of their own:
#   ThreadSanitizer  the concurrency-heavy tests (ctest label tsan) built with -DZORVIK_SANITIZE=thread
#                    in <build>-tsan; skipped with ZORVIK_SKIP_TSAN=1
#   fuzz             a clang build with libFuzzer in <build>-fuzz, each fuzz target run for
#                    ZORVIK_FUZZ_SECONDS (default 15) on its seeds; skipped with ZORVIK_SKIP_FUZZ=1
# BUILD_DIR (default build/) names the main build; JOBS=n limits parallelism. Each stage prints its time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(nproc)}
export JOBS=$jobs

started=$SECONDS
stage_done() {
  echo "test: $1 took $((SECONDS - started)) s" >&2
  started=$SECONDS
}

bash "$root/scripts/install-deps.sh"
# The benchmarks and their smoke runs are not built here: scripts/run-benchmarks.sh builds them, and
# its --quick mode is their smoke run.
echo "test: the benchmarks are left out; bash scripts/run-benchmarks.sh --quick builds and runs them" >&2
BUILD_DIR="$build" CMAKE_ARGS="-DZORVIK_BUILD_BENCH=OFF ${CMAKE_ARGS:-}" bash "$root/scripts/build.sh"
(cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 600 -LE '^fuzz$')
stage_done "the build and every test"

if [ "${ZORVIK_SKIP_TSAN:-0}" != 1 ]; then
  BUILD_DIR="$build-tsan" CMAKE_ARGS="-DZORVIK_SANITIZE=thread -DZORVIK_BUILD_BENCH=OFF" \
    bash "$root/scripts/build.sh" --target tsan_tests
  # This compiler's ThreadSanitizer expects the classic address layout; on kernels with a larger
  # mmap randomisation (vm.mmap_rnd_bits above 28) a library can land outside it ("FATAL:
  # ThreadSanitizer: unexpected memory mapping"). Address randomisation is switched off for the stage
  # where the host allows it; the programs the tests start (devsim, the client) inherit that.
  no_aslr=()
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    no_aslr=(setarch "$(uname -m)" -R)
  fi
  (cd "$build-tsan" && "${no_aslr[@]}" ctest --output-on-failure --parallel "$jobs" --timeout 600 -L '^tsan$')
  stage_done "the ThreadSanitizer stage"
fi

if [ "${ZORVIK_SKIP_FUZZ:-0}" != 1 ]; then
  BUILD_DIR="$build-fuzz" \
  CMAKE_ARGS="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZORVIK_FUZZ=ON -DZORVIK_BUILD_BENCH=OFF -DZORVIK_FUZZ_SECONDS=${ZORVIK_FUZZ_SECONDS:-15}" \
    bash "$root/scripts/build.sh" --target fuzzers
  (cd "$build-fuzz" && ctest --output-on-failure --parallel "$jobs" -L '^fuzz$')
  stage_done "the fuzz stage"
fi

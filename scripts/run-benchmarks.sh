#!/usr/bin/env bash
# Runs every benchmark once, one after another, and prints their figure tables as one Markdown
# document: the date, the commit, the machine and its load (uptime before and after), a summary row per
# benchmark (passed, goal missed, failed, timed out; its time), then each benchmark's tables.
#
#   bash scripts/run-benchmarks.sh [--quick] [--no-build] [benchmark ...] > bench-table.md
#
#   --quick     each benchmark's short run (a smoke run; its figures are not the ones to report)
#   --no-build  runs what is built in $BUILD_DIR without building first
#   benchmark   names such as bench_startup (default: every benchmark)
#
# Environment: BUILD_DIR (default build), OUT_DIR for each benchmark's whole output, kept as
# <name>.txt (default $BUILD_DIR/bench-results), JOBS for the build (default 4), BENCH_TIMEOUT to
# bound every benchmark to that many seconds in place of the bounds below, BENCH_BUDGET to end the
# whole run within that many seconds (a benchmark gets at most what is left; once less than a minute
# is left, the rest are reported as not run).
#
# Every benchmark runs under xvfb-run (those that show video need it; it costs the others nothing)
# and under `timeout`: one that goes over its bound is stopped with everything it started and reported
# as timed out; one that fails is reported as failed, and the run goes on with the next. The figures
# are each compared with a reference measured in the same run, so load from elsewhere touches both
# sides; the load is printed so the reader can judge the ranges.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
out=${OUT_DIR:-$build/bench-results}

# Seconds each benchmark may take in its full run (two to three times what it took on an 8-core
# machine at a load of 25-30; bench_pipeline and bench_wall took some 15 minutes each); a quick run
# gets a third.
declare -A bound=(
  [bench_pipeline]=1800 [bench_wall]=1800 [bench_playapi_decode]=1200 [bench_playback]=900
  [bench_download]=300 [bench_recorder]=600 [bench_mp4]=300 [bench_startup]=600 [bench_dataxml]=900
  [bench_logdb]=600 [bench_recordindex]=300 [bench_logview]=300 [bench_alarmstorm]=1200 [bench_emap]=300
  [bench_devsim]=300
)
all=(bench_pipeline bench_wall bench_playapi_decode bench_playback bench_download bench_recorder bench_mp4
  bench_startup bench_dataxml bench_logdb bench_recordindex bench_logview bench_alarmstorm bench_emap
  bench_devsim)

quick=0
build_first=1
names=()
for a in "$@"; do
  case "$a" in
    --quick) quick=1 ;;
    --no-build) build_first=0 ;;
    -h | --help)
      sed -n '2,/^set /p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    -*)
      echo "unknown option $a (see --help)" >&2
      exit 2
      ;;
    *)
      if [ -z "${bound[$a]:-}" ]; then
        echo "unknown benchmark $a; known: ${all[*]}" >&2
        exit 2
      fi
      names+=("$a")
      ;;
  esac
done
[ ${#names[@]} -gt 0 ] || names=("${all[@]}")

# The arguments of a benchmark's short run.
quick_args() {
  case "$1" in
    bench_devsim) echo 2 ;;
    bench_recorder) echo --seconds 4 --reps 2 ;;
    *) echo --quick ;;
  esac
}

if [ $build_first -eq 1 ]; then
  # The benchmarks are built only here: the main build (scripts/test.sh) leaves bench/ out.
  { if [ -f "$build/CMakeCache.txt" ]; then
      cmake -S "$root" -B "$build" -DZORVIK_BUILD_BENCH=ON >/dev/null
    else
      cmake -S "$root" -B "$build" -G Ninja -DZORVIK_BUILD_BENCH=ON >/dev/null
    fi; } >&2 &&
  nice cmake --build "$build" -j "${JOBS:-4}" --target "${names[@]}" >&2 || {
    echo "the build failed" >&2
    exit 1
  }
fi
mkdir -p "$out"

echo "# Benchmarks of one run"
echo
echo "- date: $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "- commit: $(git -C "$root" log -1 --format='%h %s' | cut -c1-100)"
echo "- machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'),"\
  "$(free -g | awk '/^Mem:/ {print $2}') GB"
echo "- mode: $([ $quick -eq 1 ] && echo 'quick (smoke run)' || echo full)"
echo "- load before: $(uptime)"

declare -A state seconds
started_all=$SECONDS
for name in "${names[@]}"; do
  exe="$build/bench/$name"
  if [ ! -x "$exe" ]; then
    state[$name]="not built"
    seconds[$name]=0
    : >"$out/$name.txt"
    continue
  fi
  limit=${BENCH_TIMEOUT:-${bound[$name]}}
  args=()
  [ $quick -eq 1 ] && read -ra args <<<"$(quick_args "$name")" && limit=${BENCH_TIMEOUT:-$((limit / 3))}
  if [ -n "${BENCH_BUDGET:-}" ]; then
    left=$((BENCH_BUDGET - (SECONDS - started_all) - 30)) # 30 s for the last one's stop
    if [ $left -lt 60 ]; then
      state[$name]="not run: the run's time budget was spent"
      seconds[$name]=0
      : >"$out/$name.txt"
      continue
    fi
    [ $left -lt "$limit" ] && limit=$left
  fi
  echo "$(date -u +%H:%M:%S) $name ${args[*]} (at most $limit s)" >&2
  began=$SECONDS
  # timeout signals the whole process group it starts: the benchmark, Xvfb and the services they run.
  timeout -k 30 "$limit" xvfb-run -a -s "-screen 0 2048x1200x24" "$exe" "${args[@]}" \
    >"$out/$name.txt" 2>&1 </dev/null
  status=$?
  seconds[$name]=$((SECONDS - began))
  # A benchmark whose tables hold a missed goal missed it, whatever its exit code (most exit 0 once
  # they have measured); exit 1 without one, or any other code, is a failure.
  missed=0
  grep -q '| MISSED |$' "$out/$name.txt" && missed=1
  case $status in
    0) if [ $missed -eq 1 ]; then state[$name]="goal missed"; else state[$name]="passed"; fi ;;
    124 | 137) state[$name]="timed out after $limit s" ;;
    1) if [ $missed -eq 1 ]; then state[$name]="goal missed"; else state[$name]="failed (exit 1)"; fi ;;
    *) state[$name]="failed (exit $status)" ;;
  esac
done

echo "- load after: $(uptime)"
echo "- whole run: $(((SECONDS - started_all) / 60)) min"
echo
echo "| benchmark | result | seconds |"
echo "|---|---|---|"
for name in "${names[@]}"; do
  echo "| $name | ${state[$name]} | ${seconds[$name]} |"
done
echo
for name in "${names[@]}"; do
  echo "## $name: ${state[$name]}"
  echo
  if grep -q '^|' "$out/$name.txt"; then
    # The tables and the title line above each (the line before its header row), a blank line
    # between tables.
    awk '/^\|/ { if (!t && prev != "") print prev "\n"; print; t = 1; prev = ""; next }
         { if (t) print ""; t = 0; if ($0 != "") prev = $0 }
         END { if (t) print "" }' "$out/$name.txt"
  else
    echo "No table; the last lines of its output:"
    echo
    echo '```'
    tail -n 15 "$out/$name.txt"
    echo '```'
    echo
  fi
done

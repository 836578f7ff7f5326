#!/usr/bin/env bash
# Installs what is missing, builds, starts the simulated devices on loopback and then the client on its
# embedded default data folder (<build>/dist/Organization). Without a display it runs under Xvfb.
# BUILD_DIR (default build/), CMAKE_ARGS and JOBS are passed to build.sh; DEVSIM_WAIT_SECONDS (default
# 60) bounds the wait for devsim. ZORVIK_FRESH=1 runs the client on a throw-away copy of the tree with
# an empty data folder instead (its first start shows the first-run wizard); the copy is removed at
# the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh"
BUILD_DIR="$build" bash "$root/scripts/build.sh"
dist="$build/dist"

# devsim prints "DEVSIM READY control=29000 ..." once every port of its fleet is open, or an error on
# stderr and exits (a port already taken, for instance). Its output goes to <build>/devsim.log.
devsim_pid=""
fresh=""
cleanup() {
  if [ -n "$devsim_pid" ]; then kill "$devsim_pid" 2>/dev/null || true; fi
  rm -rf "${fifo_dir:-}"
  if [ -n "$fresh" ]; then rm -rf "$fresh"; fi
}
trap cleanup EXIT
log="$build/devsim.log"
fifo_dir=$(mktemp -d)
mkfifo "$fifo_dir/out"
"$dist/bin/devsim" >"$fifo_dir/out" 2>"$log" &
devsim_pid=$!
exec 3<"$fifo_dir/out"
ready=""
deadline=$((SECONDS + ${DEVSIM_WAIT_SECONDS:-60}))
while [ $SECONDS -lt $deadline ] && IFS= read -r -t $((deadline - SECONDS)) line <&3; do
  echo "$line" >>"$log"
  case $line in "DEVSIM READY"*) ready=$line; break ;; esac
done
if [ -n "$ready" ]; then
  echo "run: devsim is serving the demo fleet (${ready#DEVSIM READY }); its log is $log" >&2
  cat <&3 >>"$log" &   # keep reading, so devsim never blocks on a full pipe
else
  if kill -0 "$devsim_pid" 2>/dev/null; then
    echo "run: devsim did not report ready within ${DEVSIM_WAIT_SECONDS:-60} s; stopping it" >&2
    kill "$devsim_pid" 2>/dev/null || true
  else
    echo "run: devsim did not start:" >&2
    sed 's/^/run:   /' "$log" >&2
    echo "run: (is another devsim, or another program, using its ports 29000 to 29011?)" >&2
  fi
  devsim_pid=""
  echo "run: starting Zorvik without the simulated devices" >&2
fi
exec 3<&-

# The program finds its data folder beside its own folder: a fresh run gets its own bin/ (hard links
# where the file system allows, a copy otherwise), the shared skins and language, and an empty
# Organization/.
program="$dist/bin/Zorvik"
if [ -n "${ZORVIK_FRESH:-}" ]; then
  fresh=$(mktemp -d "$build/fresh-XXXXXX")
  cp -al "$dist/bin" "$fresh/bin" 2>/dev/null || { rm -rf "$fresh/bin"; cp -a "$dist/bin" "$fresh/bin"; }
  for shared in Language ResourcesBlank ResourcesWhite sound User; do
    if [ -e "$dist/$shared" ]; then ln -s "$dist/$shared" "$fresh/$shared"; fi
  done
  mkdir "$fresh/Organization"
  program="$fresh/bin/Zorvik"
  echo "run: fresh data folder $fresh/Organization: the first-run wizard comes first" >&2
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting Zorvik under Xvfb" >&2
  xvfb-run -a -s "-screen 0 1920x1080x24" "$program" "$@"
else
  "$program" "$@"
fi

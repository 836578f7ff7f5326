#!/usr/bin/env bash
# Installs what is missing, builds, starts the simulated devices on loopback and then the client on its
# embedded default data folder (<build>/dist/Organization). Without a display it runs under Xvfb.
# BUILD_DIR (default build/), CMAKE_ARGS and JOBS are passed to build.sh; DEVSIM_WAIT_SECONDS (default
# 60) bounds the wait for devsim.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh"
BUILD_DIR="$build" bash "$root/scripts/build.sh"
dist="$build/dist"

# devsim prints "DEVSIM READY control=29000 ..." once every port of its fleet is open, or an error on
# stderr and exits (a port already taken, for instance). Its output goes to <build>/devsim.log.
devsim_pid=""
cleanup() {
  if [ -n "$devsim_pid" ]; then kill "$devsim_pid" 2>/dev/null || true; fi
  rm -rf "${fifo_dir:-}"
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

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting Zorvik under Xvfb" >&2
  xvfb-run -a -s "-screen 0 1920x1080x24" "$dist/bin/Zorvik" "$@"
else
  "$dist/bin/Zorvik" "$@"
fi

#!/usr/bin/env bash
# Installs what is missing, builds, starts the simulated devices on loopback and then the client on its
# embedded default data folder (build/dist/Organization). Without a display it runs under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
dist="$root/build/dist"

devsim_pid=""
if [ -x "$dist/bin/devsim" ]; then
  "$dist/bin/devsim" &
  devsim_pid=$!
  trap '[ -n "$devsim_pid" ] && kill "$devsim_pid" 2>/dev/null || true' EXIT
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting Zorvik under Xvfb" >&2
  xvfb-run -a -s "-screen 0 1920x1080x24" "$dist/bin/Zorvik" "$@"
else
  "$dist/bin/Zorvik" "$@"
fi

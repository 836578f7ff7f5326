#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Zorvik need.
# Idempotent: asks apt only for what is missing, so a second run is a no-op.
set -euo pipefail

PACKAGES=(
  # tool chain
  build-essential cmake ninja-build pkg-config ccache git
  # a fast linker (cmake/ZorvikSetup.cmake picks mold, else lld, else gold)
  mold
  # Qt 6.4: Widgets, Network, Sql (SQLite driver), Multimedia, Test
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6sql6-sqlite
  libgl-dev
  # the dialog base asks the X server whether a compositor runs (translucent windows)
  libxcb1-dev
  # XML, FFmpeg 5.1 libraries, iconv comes with libc
  libtinyxml2-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
  # the video renderer's box scaler and YUV to RGB conversion
  libyuv-dev
  # tests and benchmarks: ffprobe/ffmpeg, sqlite3 shell and C API (the log benchmark's reference), a
  # virtual X server, fonts
  ffmpeg sqlite3 libsqlite3-dev xvfb xauth fonts-dejavu-core
  # a CJK font, so the Simplified Chinese texts are drawn (Language/Chinese.ini)
  fonts-wqy-microhei
  # Qt's own texts (file chooser, standard buttons) in the chosen language: qtbase_zh_CN.qm
  qt6-translations-l10n
  # the program's walk test clicks and finds windows on the virtual X server
  xdotool
  # time zones with summer time, for the local time texts of the log database tests
  tzdata
  # sanitizer runtime and libFuzzer for clang builds of the fuzz targets
  clang libclang-rt-14-dev
  # the format check of the tests
  clang-format
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

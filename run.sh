#!/usr/bin/env bash
# Installs what is missing, makes a release build and starts the main program.
# On a machine without a display it starts a virtual one (Xvfb) and says so.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

build_dir=build/release
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCORVANE_TESTS=OFF -DCORVANE_BENCH=OFF > /dev/null
cmake --build "$build_dir" -j"$(nproc)"

if [ -z "${DISPLAY:-}" ]; then
  display=":$((90 + RANDOM % 100))"
  echo "run.sh: no display; starting Xvfb on $display"
  Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY="$display"
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
  done
fi

"$build_dir/bin/Corvane" "$@"

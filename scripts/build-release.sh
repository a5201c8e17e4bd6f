#!/usr/bin/env bash
# Configures and builds the release build that run.sh starts, in the folder given (default
# build/release); further arguments are further CMake options (-DCORVANE_BENCH=ON for the
# benchmarks). CI builds it too (the tests e2e_run_sh and release_benchmarks), so this is the one
# place of its options.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build/release}"
shift || true
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCORVANE_TESTS=OFF -DCORVANE_BENCH=OFF -DCORVANE_WARNINGS_AS_ERRORS=ON "$@"
jobs="${CORVANE_JOBS:-$(nproc)}"
cmake --build "$build_dir" -j"$jobs"

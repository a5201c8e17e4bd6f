#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test through ctest; some of them build run.sh's release build and start its program,
# build the benchmarks there and the next version from its objects (e2e_run_sh, release_benchmarks,
# release_package). Extra arguments go to ctest
# (e.g. -R Notification, -L tsan).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

build_dir=build
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON \
      -DCORVANE_TESTS=ON -DCORVANE_BENCH=OFF -DCORVANE_WARNINGS_AS_ERRORS=ON
jobs="${CORVANE_JOBS:-$(nproc)}"
cmake --build "$build_dir" -j"$jobs"

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
# Mesa's software renderer (the SDL windows' OpenGL on the tests' X servers) starts a thread per core
# for every context; one draws the tests' small windows as well, at a fraction of the processor time.
export LP_NUM_THREADS=1
# No session-bus autolaunch: libdbus would fork dbus-launch from threaded programs under ASan, and
# the child can hang on the allocator lock another thread held (see tests/support/TestMain.cpp).
# Nor the desktop's own bus when run from a session: the tested programs would drive the user's
# magnifier, tray and file manager. Tests that need a bus start one of their own.
export DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/corvane-test-bus"
# Many tests wait on peers, windows and time-outs rather than compute: twice as many tests as build
# jobs keep the cores busy.
# A failed test runs once more: one that then passes does not fail the run, but its failure is shown
# at the end with those of the tests that failed twice. No label summary: the end of the log is
# often all that is shown.
status=0
ctest --test-dir "$build_dir" --output-on-failure --no-label-summary --repeat until-pass:2 -j"$((jobs * 2))" \
  --timeout 300 "$@" || status=$?
./scripts/failed-tests.py "$build_dir"
exit "$status"

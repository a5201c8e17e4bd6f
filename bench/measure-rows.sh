#!/usr/bin/env bash
# Runs the benchmark of every row of docs/performance.md, one after the other, from a release build
# made with the benchmarks (scripts/build-release.sh <folder> -DCORVANE_BENCH=ON). Each benchmark
# does its work through the program and through its anchor by turns and prints their ratios; here
# each runs in PID and network namespaces of its own (loopback up, so the fixed ports are its own),
# pinned to two cores, with its files below the output folder. Each benchmark's whole output stays in
# <output folder>/<benchmark>.out and .err; its figures and ratios are printed (without the samples
# it lists in the order taken, which stay in the file). Needs root (for the namespaces).
#
#   bench/measure-rows.sh <release build folder> [output folder]
#
# CORVANE_BENCH_CORES: the two cores the benchmarks run on (default 2,3); the screen benchmark's
# display and moving picture, and the upload benchmark's sender (the phone), run on
# CORVANE_BENCH_SCREEN_CORES (default 6,7). A benchmark that fails
# is named at the end, and the script then ends with 1.
set -uo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 <release build folder> [output folder]" >&2
  exit 2
fi
bench_dir="$(realpath "$1")/bench"
out="$(realpath -m "${2:-$(mktemp -d "${TMPDIR:-/tmp}/corvane-rows-XXXXXX")}")"
mkdir -p "$out/tmp"
cores="${CORVANE_BENCH_CORES:-2,3}"
screen_cores="${CORVANE_BENCH_SCREEN_CORES:-6,7}"

# Each row's benchmark, with the arguments that pick its row's cases.
rows=(
  "corvane_md5_bench"
  "main_program_start_bench"
  "file_transfer_bench"
  "phone_link_bench"
  "stranger_flood_login_bench"
  "annotation_latency_bench"
  "annotation_stroke_bench"
  "laser_packet_bench"
  "picture_decode_bench"
  "input_motion_bench"
  "airplay_decode_bench --benchmark_filter=BesideBareDecoder"
  "screen_send_bench"
  "slide_show_bench"
)

failed=()
start=$SECONDS
for row in "${rows[@]}"; do
  read -r -a args <<<"$row"
  name="${args[0]}"
  args[0]="$bench_dir/$name"
  if [ "$name" = screen_send_bench ]; then
    # The benchmark pins its own threads and ffmpeg; what it starts beside them stays apart.
    pinned=(env CORVANE_BENCH_CORES="$cores" taskset -c "$screen_cores")
  elif [ "$name" = file_transfer_bench ]; then
    # The phone's side sends from cores of its own, as from another machine.
    pinned=(env CORVANE_BENCH_SENDER_CORES="$screen_cores" taskset -c "$cores")
  else
    pinned=(taskset -c "$cores")
  fi
  echo "== $name ($(date -u +%H:%M:%S) UTC, load $(cut -d' ' -f1 /proc/loadavg))"
  TMPDIR="$out/tmp" unshare --pid --fork --mount-proc --net \
    sh -c 'ip link set lo up && exec "$@"' sh "${pinned[@]}" "${args[@]}" >"$out/$name.out" 2>"$out/$name.err"
  status=$?
  grep -v "in the order taken" "$out/$name.out"
  if [ "$status" -ne 0 ] || grep -q "ERROR OCCURRED" "$out/$name.out"; then
    failed+=("$name")
  fi
done

echo "== all rows in $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s; outputs in $out"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]} (see their .err files)"
  exit 1
fi

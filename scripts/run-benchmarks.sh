#!/usr/bin/env bash
# Runs every benchmark program of a build's bench/ folder (regular executable
# files only; CMake's own folders there are skipped) under the offscreen
# platform, then lists the targets missed across all of them. Arguments after
# the folder go to every program (for example --benchmark_filter=Open).
# Fails when a program fails; missed targets are reported, not fatal, as
# figures from a shared machine vary. Beside each program's name stands the
# machine's speed at that moment: the rate of one fixed loop of awk, which
# on a virtual machine swings with the host's load. Figures of two runs
# compare only where that rate was alike.
set -uo pipefail

if [ $# -lt 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 <build>/bench [benchmark arguments...]" >&2
  exit 2
fi
folder=$1
shift

missed=$(mktemp)
trap 'rm -f "$missed"' EXIT

# Thousands of turns a second of a fixed awk loop.
machine_speed() {
  local start end
  start=$(date +%s%N)
  awk 'BEGIN { for (i = 0; i < 2e6; i++) s += i * i % 7; exit s < 0 }'
  end=$(date +%s%N)
  echo $((2000000 * 1000000 / (end - start)))
}

failed=()
ran=0
for program in "$folder"/*; do
  if [ ! -f "$program" ] || [ ! -x "$program" ]; then
    continue
  fi
  ran=$((ran + 1))
  echo "=== $(basename "$program") (machine: $(machine_speed)k awk turns/s)"
  if ! ZELQO_BENCH_MISSED="$missed" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$program" "$@"; then
    failed+=("$(basename "$program")")
  fi
  echo
done

echo "=== Summary of $ran benchmark programs"
if [ -s "$missed" ]; then
  echo "Targets missed:"
  sed 's/^/  /' "$missed"
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "Programs that failed: ${failed[*]}"
  exit 1
fi
if [ -s "$missed" ]; then
  echo "MISSED $(wc -l <"$missed") targets"
else
  echo "Every target met"
fi

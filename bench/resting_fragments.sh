#!/usr/bin/env bash
# Mean instructions per frame of FrameRestingFragments/N (bench/PhysicsBench.cpp) at 48, 96,
# 192 and 384 fragments at rest, counted by callgrind inside the measured frames only: the
# whole frame and its physics phase (PhysicsWorld::OnPhase), and the growth per fragment
# between the smallest and the largest count. Instruction counts do not depend on the
# machine's load, so the figures compare from run to run.
#   bench/resting_fragments.sh [BENCH]    (default build/release/flexfling_bench)
set -euo pipefail
cd "$(dirname "$0")/.."
bench="${1:-build/release/flexfling_bench}"
frames=600  # the benchmark's fixed iteration count
tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT
declare -A frame physics
for n in 48 96 192 384; do
  valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.$n" --toggle-collect='*MeasuredRestingFrame*' \
    "$bench" --benchmark_filter="^FrameRestingFragments/$n/" >/dev/null 2>"$tmp/log.$n"
  total=$(grep -m1 '^summary:' "$tmp/cg.$n" | awk '{print $2}')
  phys=$(callgrind_annotate --inclusive=yes "$tmp/cg.$n" 2>/dev/null |
    awk '!done && /engine::PhysicsWorld::OnPhase\(/ { gsub(",", "", $1); print $1; done = 1 }')
  frame[$n]=$((total / frames))
  physics[$n]=$((${phys:-0} / frames))
  printf 'resting fragments %4d: %8d instructions per frame, physics %8d\n' "$n" "${frame[$n]}" "${physics[$n]}"
done
printf 'growth per resting fragment (48 -> 384): frame %d, physics %d instructions per frame\n' \
  $(((frame[384] - frame[48]) / 336)) $(((physics[384] - physics[48]) / 336))

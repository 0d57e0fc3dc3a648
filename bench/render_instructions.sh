#!/usr/bin/env bash
# Instructions of one rendered frame of level 30, counted by callgrind (bench/LevelFrameBench.cpp:
# the level played to a fixed moment, one frame drawn to warm up, then one game frame and its
# drawing measured) with llvmpipe drawing on one thread (LP_NUM_THREADS=1), so the driver's
# work is counted with ours. Prints, per scene, the instructions of the scene's draw list
# (FrameBuilder), of the overlays' list and of the whole frame (both lists, the GL backend, the
# driver, waiting for it).
# Instrumentation starts just before the measured frame, so the level's load and the shaders'
# compilation run at valgrind's plain speed: one scene is about a minute of CPU.
#   bench/render_instructions.sh [--check] [--scenes "throw minigame"] [BENCH]
# --check (the CI gate; scene: throw) exits 1 when the frame is over 200 M instructions or the
# scene's list over 1 M. The frame's goal is 150 M; it stands at 189 M (327 M before the
# characters were merged bodies), and the limit keeps what was won. BENCH defaults to
# build/release/flexfling_bench.
# Instruction counts do not depend on the machine's load; they do depend on the driver (Mesa's
# version), so a new Debian release may move them.
set -euo pipefail
cd "$(dirname "$0")/.."
check=0; scenes=""; bench=build/release/flexfling_bench
frameLimit=200000000; listLimit=1000000
while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=1 ;;
    --scenes) scenes="$2"; shift ;;
    -*) echo "render_instructions: unknown option '$1'" >&2; exit 2 ;;
    *) bench="$1" ;;
  esac
  shift
done
[ -n "$scenes" ] || { [ "$check" -eq 1 ] && scenes="throw" || scenes="throw minigame"; }
[ -x "$bench" ] || { echo "render_instructions: no $bench (build it first)" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "render_instructions: valgrind is missing (scripts/setup installs it)" >&2; exit 2; }
tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT

over=0
printf '%-9s %14s %14s %14s\n' scene scene-list overlay-list frame
for scene in $scenes; do
  out="$tmp/$scene"; mkdir -p "$out"
  LP_NUM_THREADS=1 valgrind --tool=callgrind --instr-atstart=no --collect-atstart=yes --callgrind-out-file="$out/cg" \
    "$bench" --benchmark_filter="^LevelFrame/$scene/" --benchmark_min_time=0 >"$out/stdout" 2>"$out/log" \
    || { echo "render_instructions: scene '$scene' failed:" >&2; grep -v '^==' "$out/log" | tail -5 >&2; exit 2; }
  # Without an offscreen GL context (no EGL device) there is nothing to measure, as the
  # screenshot tests skip.
  if grep -q 'no offscreen GL ES 3.0 context' "$out/stdout"; then
    echo "render_instructions: skipped: no offscreen GL ES 3.0 context"; exit 0
  fi
  if grep -q 'error_message' "$out/stdout" || ! grep -q "LevelFrame/$scene" "$out/stdout"; then
    echo "render_instructions: scene '$scene' did not run:" >&2; grep -v '^\[' "$out/stdout" | tail -3 >&2; exit 2
  fi
  # Each dump names its label; the last dump of a label is the measured frame's.
  declare -A cost=()
  for f in "$out"/cg.*; do
    label=$(sed -n 's/^desc: Trigger: Client Request: //p' "$f")
    [ -n "$label" ] && cost[$label]=$(sed -n 's/^summary: //p' "$f")
  done
  list=${cost[scene-list]:-0}; overlays=${cost[overlay-list]:-0}; frame=${cost[frame]:-0}
  [ "$frame" -gt 0 ] || { echo "render_instructions: scene '$scene' left no measured frame" >&2; exit 2; }
  printf '%-9s %14d %14d %14d\n' "$scene" "$list" "$overlays" "$frame"
  if [ "$scene" = throw ]; then
    [ "$frame" -le "$frameLimit" ] || { over=1; echo "  the frame is over $frameLimit instructions"; }
    [ "$list" -le "$listLimit" ] || { over=1; echo "  the scene's draw list is over $listLimit instructions"; }
  fi
  unset cost
done
if [ "$check" -eq 1 ] && [ "$over" -eq 1 ]; then
  echo "render_instructions: level 30's throw frame is over its limit (frame $frameLimit, scene list $listLimit instructions)" >&2
  exit 1
fi

#!/usr/bin/env bash
# Instructions per frame of game logic and physics on every shipped level, counted by callgrind
# with one dump per frame (`--dump-before` on engine::RunFrame): `flexfling sim` plays the
# runs of scripts/lib/level-runs.sh on each level (the whole level to its end screen, short
# throws to a collapse, an overshoot into the water) and the script prints, per level and run,
# the heaviest frame (with the functions that cost most in it when over the limit) and the
# mean frame. Instruction counts do not depend on the machine or
# its load, so the figures compare from run to run and the limit is a gate, not a timing.
#   bench/frame_instructions.sh [--check] [--limit N] [--levels "0 2"] [--runs "whole short"] [BIN]
# --check exits 1 when any frame is heavier than the limit (default 2,000,000 instructions).
# A dump holds one frame and what the runner does before the next one (its steps; a few
# thousand instructions); the first dump (start-up, scene load) and the last (the final frame
# and the exit) are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/level-runs.sh

check=0; limit=2000000; levels=""; runs="whole short over"; bin=build/release/flexfling
while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=1 ;;
    --limit) limit="$2"; shift ;;
    --levels) levels="$2"; shift ;;
    --runs) runs="$2"; shift ;;
    -*) echo "frame_instructions: unknown option '$1'" >&2; exit 2 ;;
    *) bin="$1" ;;
  esac
  shift
done
[ -x "$bin" ] || { echo "frame_instructions: no $bin (build it first)" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "frame_instructions: valgrind is missing (scripts/setup installs it)" >&2; exit 2; }
if [ -z "$levels" ]; then
  count=$(shipped_level_count content)
  levels=$(seq -s ' ' 0 $((count - 1)))
fi
tmp="${FRAME_KEEP:-$(mktemp -d)}"; [ -n "${FRAME_KEEP:-}" ] || trap 'rm -rf "$tmp"' EXIT

# One run: writes "frames heaviest-frame heaviest mean" to $out/result and keeps the heaviest
# frame's dump as $out/heaviest. Dumps are read and deleted while callgrind runs (dump N is
# complete once dump N + 1 exists), so a run never holds more than a few on disk.
measure() {
  local level="$1" name="$2" out="$tmp/$1-$2"
  mkdir -p "$out/data"
  local steps="${level_runs[$name]:-}"
  [ "$name" = whole ] && steps="${level_whole[$level]:-${level_runs[good]}}"
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" --dump-before='engine::RunFrame*' \
    "$bin" sim --data "$out/data" --saved-level "$level" --do "$steps" \
    >"$out/stdout" 2>"$out/log" &
  local pid=$! n=2 frames=0 sum=0 max=-1 at=0 ir
  # Dump N (N >= 2) is frame N - 1; dump 1 is the start-up, the unnumbered final dump the
  # last frame with the exit.
  take() {
    ir=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out/cg.$n")
    echo "$((n - 1)) $ir" >>"$out/frames"
    frames=$((frames + 1)); sum=$((sum + ir))
    if [ "$ir" -gt "$max" ]; then
      max=$ir; at=$((n - 1)); mv "$out/cg.$n" "$out/heaviest"
    else
      rm -f "$out/cg.$n"
    fi
    n=$((n + 1))
  }
  while kill -0 "$pid" 2>/dev/null; do
    rm -f "$out/cg.1"
    while [ -e "$out/cg.$((n + 1))" ]; do take; done
    sleep 0.2
  done
  # Exit 1 is a step that did not finish (the frames until then still count); more is an error.
  local status=0
  wait "$pid" || status=$?
  if [ "$status" -gt 1 ]; then
    echo "frame_instructions: level $level, run '$name' failed:" >&2; grep -v '^==' "$out/log" | tail -5 >&2; return 1
  fi
  [ "$status" -eq 0 ] || echo "frame_instructions: level $level, run '$name': $(grep -v '^==' "$out/log" | grep 'step' | tail -1)" >&2
  while [ -e "$out/cg.$n" ]; do take; done
  rm -f "$out/cg" "$out/cg.1"
  echo "$frames $at $max $((frames > 0 ? sum / frames : 0))" >"$out/result"
}

# The runs go in parallel, one per core up to 8 (callgrind is single-threaded).
jobs=$(nproc); [ "$jobs" -le 8 ] || jobs=8; pids=()
for level in $levels; do
  for name in $runs; do
    measure "$level" "$name" &
    pids+=($!)
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  done
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=2; done
[ "$status" -eq 0 ] || exit "$status"

over=0
printf '%-6s %-6s %7s %24s %12s\n' level run frames 'heaviest (frame)' mean
for level in $levels; do
  for name in $runs; do
    read -r frames at max mean <"$tmp/$level-$name/result"
    printf '%-6s %-6s %7d %14d (%7d) %12d\n' "$level" "$name" "$frames" "$max" "$at" "$mean"
    if [ "$max" -gt "$limit" ]; then
      over=1
      echo "  frame $at is over $limit instructions; the heaviest of our functions in it (inclusive):"
      # Functions of engine/ and game/ below the frame loop, each once, heaviest first.
      callgrind_annotate --inclusive=yes "$tmp/$level-$name/heaviest" 2>/dev/null |
        grep -E '^ *[0-9,]+ .*(engine|game)::' | grep -vE 'RunFrame|HeadlessRunner|app::' |
        sed -E 's/^ *([0-9,]+) \( *[0-9.]+%\) +[^:]*:/\1 /; s/ \[[^]]*\]$//' | awk '!seen[$2]++' |
        head -8 | cut -c1-150 | sed 's/^/    /' || true
    fi
  done
done
if [ "$check" -eq 1 ] && [ "$over" -eq 1 ]; then
  echo "frame_instructions: a frame is over the limit of $limit instructions" >&2
  exit 1
fi

#!/usr/bin/env bash
# Instructions per frame of game logic and physics on every shipped level, counted by callgrind
# with one dump per frame (`--dump-before` on engine::RunFrame). `flexfling sim` plays the runs
# of scripts/lib/level-runs.sh on each level (the whole level to its end screen, short throws
# to a collapse, an overshoot into the water); per level and run the script prints the level's
# first frame, the heaviest frame after it and the mean frame.
# The first frame builds the level (LevelGenerator copies its template, the OnLevelGenerated
# set-ups spawn the final minigame's characters): it belongs to the load, whose budget is the
# reload's (5 ms of CPU time, bench/ReloadBench.cpp), so it has a limit of its own. Every
# later frame is a play frame, held to 2 M instructions.
# Instruction counts do not depend on the machine or its load, so the figures compare from run
# to run and the limits are gates, not timings.
#   bench/frame_instructions.sh [--check] [--limit N] [--first-limit N] [--levels "0 2"]
#                               [--runs "whole short"] [BIN]
# --check exits 1 when a frame is over its limit (play frames 2,000,000 instructions, the first
# frame 15,000,000); the heaviest functions of such a frame are listed. A dump holds one frame
# and what the runner does before the next (its steps: a few thousand instructions); the
# start-up before the first frame and the last frame with the exit are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/level-runs.sh

check=0; limit=2000000; firstLimit=15000000; levels=""; runs="whole short over"; bin=build/release/flexfling
while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=1 ;;
    --limit) limit="$2"; shift ;;
    --first-limit) firstLimit="$2"; shift ;;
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
tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT

# One run. Writes "frames first heaviest-later at mean" to $out/result and keeps the dumps of
# the first frame and of the heaviest later one ($out/first, $out/heaviest). Dumps are read and
# deleted while callgrind runs (dump N is complete once dump N + 1 exists), so a run never
# holds more than a few on disk.
measure() {
  local level="$1" name="$2" out="$tmp/$1-$2"
  mkdir -p "$out/data"
  local steps="${level_runs[$name]:-}"
  [ "$name" = whole ] && steps="${level_whole[$level]:-${level_runs[good]}}"
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" --dump-before='engine::RunFrame*' \
    "$bin" sim --data "$out/data" --saved-level "$level" --do "$steps" >"$out/stdout" 2>"$out/log" &
  local pid=$! n=2 frames=0 sum=0 first=0 max=0 at=0 ir
  # Dump N (N >= 2) is frame N - 1; dump 1 is the start-up, the unnumbered final dump the last
  # frame with the exit.
  take() {
    ir=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out/cg.$n")
    frames=$((frames + 1)); sum=$((sum + ir))
    if [ "$n" -eq 2 ]; then
      first=$ir; mv "$out/cg.$n" "$out/first"
    elif [ "$ir" -gt "$max" ]; then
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
    echo "frame_instructions: level $level, run '$name' failed:" >&2
    grep -v '^==' "$out/log" | tail -5 >&2
    return 1
  fi
  [ "$status" -eq 0 ] || echo "frame_instructions: level $level, run '$name': $(grep -v '^==' "$out/log" | grep step | tail -1)" >&2
  while [ -e "$out/cg.$n" ]; do take; done
  rm -f "$out/cg" "$out/cg.1"
  echo "$frames $first $max $at $((frames > 0 ? sum / frames : 0))" >"$out/result"
}

# The heaviest functions of engine/ and game/ below the frame loop in a dump, each once.
heaviest_functions() {
  callgrind_annotate --inclusive=yes "$1" 2>/dev/null |
    grep -E '^ *[0-9,]+ .*(engine|game)::' | grep -vE 'RunFrame|HeadlessRunner|app::' |
    sed -E 's/^ *([0-9,]+) \( *[0-9.]+%\) +[^:]*:/\1 /; s/ \[[^]]*\]$//' | awk '!seen[$2]++' |
    head -8 | cut -c1-150 | sed 's/^/    /' || true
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
printf '%-6s %-6s %7s %12s %26s %10s\n' level run frames 'first frame' 'heaviest later (frame)' mean
for level in $levels; do
  for name in $runs; do
    read -r frames first max at mean <"$tmp/$level-$name/result"
    printf '%-6s %-6s %7d %12d %16d (%7d) %10d\n' "$level" "$name" "$frames" "$first" "$max" "$at" "$mean"
    if [ "$first" -gt "$firstLimit" ]; then
      over=1
      echo "  the first frame is over $firstLimit instructions; the heaviest of our functions in it (inclusive):"
      heaviest_functions "$tmp/$level-$name/first"
    fi
    if [ "$max" -gt "$limit" ]; then
      over=1
      echo "  frame $at is over $limit instructions; the heaviest of our functions in it (inclusive):"
      heaviest_functions "$tmp/$level-$name/heaviest"
    fi
  done
done
if [ "$check" -eq 1 ] && [ "$over" -eq 1 ]; then
  echo "frame_instructions: a frame is over its limit (play frames $limit, the first frame $firstLimit instructions)" >&2
  exit 1
fi

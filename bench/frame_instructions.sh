#!/usr/bin/env bash
# Instructions per frame of game logic and physics on every shipped level, counted by callgrind
# with one dump per frame (`--dump-before` on engine::RunFrame): `flexfling sim` plays each of
# the fixed runs of scripts/lib/level-runs.sh (good throws, short throws to a collapse, an
# overshoot) and the script prints, per level and run, the heaviest frame (with the functions
# that cost most in it) and the mean frame. Instruction counts do not depend on the machine or
# its load, so the figures compare from run to run and the limit is a gate, not a timing.
#   bench/frame_instructions.sh [--check] [--limit N] [--levels "0 2"] [--runs "good short"] [BIN]
# --check exits 1 when any frame is heavier than the limit (default 2,000,000 instructions).
# A dump holds one frame and what the runner does before the next one (its steps; a few
# thousand instructions); the first dump (start-up, scene load) and the last (the final frame
# and the exit) are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/level-runs.sh

check=0; limit=2000000; levels=""; runs="good short over"; bin=build/release/flexfling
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
tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT

# One run: writes "frames heaviest-frame heaviest mean" to $out/result and keeps the heaviest
# frame's dump as $out/heaviest; every other dump is deleted as soon as it is read.
measure() {
  local level="$1" name="$2" out="$tmp/$1-$2"
  mkdir -p "$out/data"
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" --dump-before='engine::RunFrame*' \
    "$bin" sim --data "$out/data" --saved-level "$level" --do "${level_runs[$name]}" \
    >"$out/stdout" 2>"$out/log" || { echo "frame_instructions: level $level, run '$name' failed:" >&2; tail -5 "$out/log" >&2; return 1; }
  # Dump N (N >= 2) is frame N - 1; the unnumbered final dump is left out.
  local n last
  last=$(ls "$out" | sed -n 's/^cg\.\([0-9]*\)$/\1/p' | sort -n | tail -1)
  local frames=0 sum=0 max=-1 at=0 ir
  for ((n = 2; n <= last; ++n)); do
    ir=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out/cg.$n")
    frames=$((frames + 1)); sum=$((sum + ir))
    if [ "$ir" -gt "$max" ]; then
      max=$ir; at=$((n - 1)); mv "$out/cg.$n" "$out/heaviest"
    else
      rm -f "$out/cg.$n"
    fi
  done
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
        head -8 | cut -c1-150 | sed 's/^/    /'
    fi
  done
done
if [ "$check" -eq 1 ] && [ "$over" -eq 1 ]; then
  echo "frame_instructions: a frame is over the limit of $limit instructions" >&2
  exit 1
fi

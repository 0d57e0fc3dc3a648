#!/usr/bin/env bash
# Instructions per frame under callgrind, in two modes.
#
# Levels (the default; with --check, the frame gate of scripts/test): game logic and physics
# on every shipped level, with one dump per frame (`--dump-before` on engine::RunFrame).
# `flexfling sim` plays every level to its end screen with the solver's winning script (read
# from <build>/world.json, which scripts/check-world writes; made with `flexfling solve --all
# --json` when missing), and the hand-made levels also with short throws, an overshoot into
# the water and three throws of nothing that collapse the first segment under the player
# (scripts/lib/level-runs.sh); the first level also on to the next one with its end screen's
# button (`next`), and collapsed with decks cut four times as fine (`dense`: 48 fragments in
# the first segment, on a copy of the content). Each run prints its line as it finishes; a
# summary line ends the table. The runs' traces tell the frames apart:
#   start frames  the frame that raises OnLevelGenerated and the one after it build the level:
#                 in the first LevelGenerator copies its template and the OnLevelGenerated
#                 set-ups lay out the final minigame, in the second the first path segment
#                 breaks its deck into fragments, which join the physics, and the
#                 environment's scenery is placed around the level. No release of the throw
#                 bar can have been played yet. Limit 8,000,000 (--first-limit).
#   NEXT frame    the frame whose end reloads the scene for the next level (the one before the
#                 new level's first start frame): the old scene goes, the level scene is built
#                 again and the next level's template is read. Limit --next-limit.
#   collapse      the frame that collapses a segment and the one after it, whose physics step
#                 first moves the falling fragments. Limit 2,000,000 (--collapse-limit).
#   play          every other frame. Limit 1,000,000 (--limit).
# The dense run is a stress test of the collapse alone: only its collapse frames are held to
# a limit (its start frames cut the finer decks, its later frames carry them falling).
# Each limit keeps about 5 % above the heaviest frame measured (play 0.90 M, start 7.62 M,
# NEXT 7.85 M, collapse 1.45 M), since CI compiles merged translation units, whose inlining
# moves counts by a few percent: the NEXT limit is therefore 8,250,000 rather than the goal of
# 8,000,000, which the measured frame meets (tearing the old scene down, copying the level
# scene again and reading the next level's template).
#   bench/frame_instructions.sh [--check] [--limit N] [--first-limit N] [--next-limit N]
#                               [--collapse-limit N] [--levels "0 2"] [--runs "whole short"]
#                               [--jobs N] [BIN]
# --check exits 1 when a frame is over its limit; the heaviest functions of such a frame are
# listed. A dump holds one frame and what the runner does before the next (its steps: a few
# thousand instructions); the start-up before the first frame and the last frame with the
# exit are left out.
#
# Benchmark (--bench): the frames a benchmark of flexfling_bench measures itself (MeasuredFrame
# in bench/GameBench.cpp: the counters are zeroed before the frame and dumped after it,
# labelled with the part); prints per part the frames, the heaviest and the mean:
#   bench/frame_instructions.sh --bench [FILTER] [BENCH]   (Minigame, build/release/flexfling_bench)
#
# Instruction counts do not depend on the machine or its load, so the figures compare from run
# to run and the limits are gates, not timings. A dump costs callgrind some milliseconds, which
# is most of the time the levels take: about 5 minutes of CPU for thirty levels, run in parallel.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/level-runs.sh

# The benchmark mode.
bench_frames() {
  local filter="${1:-Minigame}" bench="${2:-${BENCH:-build/release/flexfling_bench}}"
  [ -x "$bench" ] || { echo "frame_instructions: no $bench (build it first)" >&2; exit 2; }
  tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT
  valgrind --tool=callgrind --collect-atstart=yes --callgrind-out-file="$tmp/cg.out" \
    "$bench" --benchmark_filter="^${filter}\$|^${filter}/" --benchmark_min_time=0 >/dev/null 2>"$tmp/log" \
    || { tail -20 "$tmp/log" >&2; exit 1; }
  # Every dump file names its trigger ("Client Request: <label>") and sums its instructions.
  for f in "$tmp"/cg.out.*; do
    label=$(sed -n 's/^desc: Trigger: Client Request: //p' "$f")
    [ -n "$label" ] || continue
    echo "$label $(sed -n 's/^summary: //p' "$f")"
  done | awk '{ n[$1]++; if ($2 > max[$1]) max[$1] = $2; sum[$1] += $2 }
    END { for (k in max) printf "%-10s frames %5d  heaviest %10d instructions  mean %10.0f\n", k, n[k], max[k], sum[k] / n[k] }' | sort
}
if [ "${1:-}" = "--bench" ]; then
  shift
  command -v valgrind >/dev/null || { echo "frame_instructions: valgrind is missing (scripts/setup installs it)" >&2; exit 2; }
  bench_frames "$@"
  exit 0
fi

check=0; limit=1000000; firstLimit=8000000; nextLimit=8250000; collapseLimit=2000000
levels=""; runs=""; jobs=$(nproc); bin=build/release/flexfling
while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=1 ;;
    --jobs) jobs="$2"; shift ;;
    --limit) limit="$2"; shift ;;
    --first-limit) firstLimit="$2"; shift ;;
    --next-limit) nextLimit="$2"; shift ;;
    --collapse-limit) collapseLimit="$2"; shift ;;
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

# The runs: "level name" lines, every level's whole run first (the longest).
for level in $levels; do
  for name in ${runs:-whole}; do echo "$level $name"; done
done >"$tmp/runs"
if [ -z "$runs" ]; then
  for level in $levels; do
    case " $hand_made_levels " in *" $level "*) echo "$level short"; echo "$level over"; echo "$level collapse" ;; esac
    if [ "$level" = 0 ]; then echo "$level next"; echo "$level dense"; fi
  done >>"$tmp/runs"
fi

# The winning scripts, one file per level index.
if grep -qE ' (whole|next)$' "$tmp/runs"; then
  write_winning_scripts "$bin" "$tmp/scripts" frame_instructions || exit 2
fi
# The dense decks: the content with the first level's deck pieces cut into 24 fragments.
if grep -q ' dense$' "$tmp/runs"; then
  cp -r content "$tmp/dense"
  sed -i 's/"fragmentCount": [0-9]*/"fragmentCount": 24/' "$tmp/dense/levels/level_01.json"
fi

# One run. Writes "frames start1 start2 play at mean next collapse" to $out/result (0 for
# what the run does not have) and keeps the dumps of the start frames and of frames over
# the play limit ($out/kept.<dump>). Dumps are read and deleted while callgrind runs (dump
# N is complete once dump N + 1 exists), so a run never holds more than a few on disk.
measure() {
  local level="$1" name="$2" out="$tmp/$1-$2"
  mkdir -p "$out/data"
  local steps=(--do "${level_runs[$name]:-}") content=()
  case "$name" in
    whole|next)
      [ -s "$tmp/scripts/$level" ] || { echo "frame_instructions: no winning script for level index $level" >&2; return 1; }
      cp "$tmp/scripts/$level" "$out/script"
      [ "$name" = whole ] || printf 'click NextButton\nframes 3\n' >>"$out/script"
      steps=(--script "$out/script") ;;
    dense) steps=(--do "${level_runs[collapse]}"); content=(--content "$tmp/dense") ;;
  esac
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" --dump-before='engine::RunFrame*' \
    "$bin" sim "${content[@]}" --data "$out/data" --saved-level "$level" "${steps[@]}" --trace >"$out/stdout" 2>"$out/log" &
  local pid=$! n=2
  # Reads dumps n .. $1 in one pass: their frame costs go to $out/frames ("frame
  # instructions"); the first frames' dumps and those over the play limit are kept, the
  # rest deleted. Dump N (N >= 2) is frame N - 1; dump 1 is the start-up, the unnumbered
  # final dump the last frame with the exit.
  drain() {
    local upto="$1" files=()
    [ "$upto" -ge "$n" ] || return 0
    for ((k = n; k <= upto; ++k)); do files+=("$out/cg.$k"); done
    awk -v limit="$limit" '/^summary:/ {
        split(FILENAME, p, "."); f = p[length(p)] - 1
        print f, $2 >> (dir "/frames")
        if (f <= 2 || $2 > limit) print FILENAME > (dir "/keep")
        nextfile }' dir="$out" "${files[@]}"
    if [ -s "$out/keep" ]; then
      while read -r f; do mv "$f" "$out/kept.${f##*.}"; done <"$out/keep"
      : >"$out/keep"
    fi
    rm -f "${files[@]}"
    n=$((upto + 1))
  }
  last_dump() { ls "$out" | sed -n 's/^cg\.\([0-9][0-9]*\)$/\1/p' | sort -n | tail -1; }
  while kill -0 "$pid" 2>/dev/null; do
    rm -f "$out/cg.1"
    local top; top=$(last_dump); drain $(( ${top:-0} - 1 ))
    sleep 0.5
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
  local top; top=$(last_dump); drain "${top:-0}"
  rm -f "$out/cg" "$out/cg.1"
  # Each frame's kind from the trace (frame numbers are the dumps'): "frame kind".
  awk -F'"frame":' '/"event":"OnLevelGenerated"/ { split($2, a, ","); g[++ng] = a[1] }
       /"event":"OnPathSegmentCollapse"/ { split($2, a, ","); print a[1], "collapse"; print a[1] + 1, "collapse" }
       END { for (i = 1; i <= ng; ++i) { print g[i], "start"; print g[i] + 1, "start"; if (i > 1) print g[i] - 1, "next" } }' \
    "$out/stdout" >"$out/kinds"
  # frames, the first level's start frames, heaviest play frame and its number, mean, the
  # heaviest NEXT and collapse frames (and theirs), the heaviest later start frame
  awk 'NR == FNR { kind[$1] = $2; next }
       { n++; s += $2; k = kind[$1]
         if ($1 <= 2) start[$1] = $2
         else if (k == "start") { if ($2 > later) later = $2 }
         else if (k == "next") { if ($2 > nx) { nx = $2; nxat = $1 } }
         else if (k == "collapse") { if ($2 > co) { co = $2; coat = $1 } }
         else if ($2 > max) { max = $2; at = $1 } }
       END { printf "%d %d %d %d %d %d %d %d %d %d %d\n", n, start[1], start[2], max, at, n ? s / n : 0, nx, nxat, co, coat, later }' \
    "$out/kinds" "$out/frames" >"$out/result"
  # The run's line, as soon as it is known (runs finish in any order).
  local frames first second max at mean next nextAt collapse collapseAt later
  read -r frames first second max at mean next nextAt collapse collapseAt later <"$out/result"
  printf '%-6s %-8s %7d %11d %10d %16d (%7d) %10d %12s %12s\n' "$level" "$name" "$frames" "$first" "$second" \
    "$max" "$at" "$mean" "$(dash "$next")" "$(dash "$collapse")"
}
dash() { if [ "$1" -gt 0 ]; then echo "$1"; else echo -; fi; }

# The heaviest functions of engine/ and game/ below the frame loop in a dump, each once.
heaviest_functions() {
  callgrind_annotate --inclusive=yes "$1" 2>/dev/null |
    grep -E '^ *[0-9,]+ .*(engine|game)::' | grep -vE 'RunFrame|HeadlessRunner|app::' |
    sed -E 's/^ *([0-9,]+) \( *[0-9.]+%\) +[^:]*:/\1 /; s/ \[[^]]*\]$//' | awk '!seen[$2]++' |
    head -8 | cut -c1-150 | sed 's/^/    /' || true
}

# The runs go in parallel, one per core up to 8 (callgrind is single-threaded).
[ "$jobs" -le 8 ] || jobs=8
echo "frame_instructions: $(wc -l <"$tmp/runs") runs of $bin, $jobs at a time; each prints its line when it ends"
printf '%-6s %-8s %7s %22s %26s %10s %12s %12s\n' level run frames 'start frames 1, 2' 'heaviest play (frame)' mean NEXT collapse
pids=()
while read -r level name; do
  measure "$level" "$name" &
  pids+=($!)
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
done <"$tmp/runs"
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=2; done
[ "$status" -eq 0 ] || exit "$status"

over=0
heaviest=0; heaviestAt=""; heaviestStart=0; heaviestStartAt=""; heaviestNext=0; heaviestCollapse=0
# over WHAT COST LIMIT FRAME: reports a frame over its limit with its heaviest functions.
over() {
  over=1
  echo "  level $level, run '$name': $1 (frame $4) costs $2 instructions, over $3; the heaviest of our functions in it (inclusive):"
  heaviest_functions "$out/kept.$(($4 + 1))"
}
while read -r level name; do
  out="$tmp/$level-$name"
  read -r frames first second max at mean next nextAt collapse collapseAt later <"$out/result"
  [ "$collapse" -le "$heaviestCollapse" ] || heaviestCollapse=$collapse
  [ "$collapse" -le "$collapseLimit" ] || over "a collapse frame" "$collapse" "$collapseLimit" "$collapseAt"
  [ "$name" != dense ] || continue
  if [ "$max" -gt "$heaviest" ]; then heaviest=$max; heaviestAt="level $level $name, frame $at"; fi
  for cost in "$first" "$second" "$later"; do
    if [ "$cost" -gt "$heaviestStart" ]; then heaviestStart=$cost; heaviestStartAt="level $level $name"; fi
  done
  [ "$next" -le "$heaviestNext" ] || heaviestNext=$next
  [ "$first" -le "$firstLimit" ] || over "start frame 1" "$first" "$firstLimit" 1
  [ "$second" -le "$firstLimit" ] || over "start frame 2" "$second" "$firstLimit" 2
  [ "$later" -le "$firstLimit" ] || { over=1; echo "  level $level, run '$name': a start frame of the next level costs $later instructions, over $firstLimit"; }
  [ "$max" -le "$limit" ] || over "a play frame" "$max" "$limit" "$at"
  [ "$next" -le "$nextLimit" ] || over "the NEXT frame" "$next" "$nextLimit" "$nextAt"
done <"$tmp/runs"
echo "frame_instructions: heaviest play frame $heaviest instructions ($heaviestAt; limit $limit), heaviest start frame" \
  "$heaviestStart ($heaviestStartAt; limit $firstLimit), NEXT frame $heaviestNext (limit $nextLimit), collapse frame" \
  "$heaviestCollapse (limit $collapseLimit), ${SECONDS} s"
if [ "$check" -eq 1 ] && [ "$over" -eq 1 ]; then
  echo "frame_instructions: a frame is over its limit (play frames $limit, start frames $firstLimit," \
    "the NEXT frame $nextLimit, collapse frames $collapseLimit instructions)" >&2
  exit 1
fi

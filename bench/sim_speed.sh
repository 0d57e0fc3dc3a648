#!/usr/bin/env bash
# Whole levels as processes: `flexfling sim` plays each level with the solver's winning
# script (from <build>/world.json, which scripts/check-world writes; made with
# `flexfling solve --all --json` when missing) to its completed screen and a second after,
# start-up and exit included, and the figure is game seconds per second of the process's
# CPU time (perf's task clock; the goal is at least 1000). CPU time rather than wall time,
# because on a shared machine the wall clock mostly measures the scheduler; each level is
# run several times and the fastest run counts (the others were disturbed by the machine).
# Game seconds are the completed event's time plus the second after it.
#   bench/sim_speed.sh [--levels "0 26"] [--repeat N] [BIN]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/level-runs.sh

levels=""; repeat=7; bin=build/release/flexfling
while [ $# -gt 0 ]; do
  case "$1" in
    --levels) levels="$2"; shift ;;
    --repeat) repeat="$2"; shift ;;
    -*) echo "sim_speed: unknown option '$1'" >&2; exit 2 ;;
    *) bin="$1" ;;
  esac
  shift
done
[ -x "$bin" ] || { echo "sim_speed: no $bin (build it first)" >&2; exit 2; }
command -v perf >/dev/null || { echo "sim_speed: perf is missing (linux-perf)" >&2; exit 2; }
if [ -z "$levels" ]; then
  count=$(shipped_level_count content)
  levels=$(seq -s ' ' 0 $((count - 1)))
fi
tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT
write_winning_scripts "$bin" "$tmp/scripts" sim_speed || exit 2

printf '%-6s %10s %12s %10s\n' level 'game s' 'best cpu ms' 'x real'
for level in $levels; do
  script="$tmp/scripts/$level"
  [ -s "$script" ] || { echo "sim_speed: no winning script for level index $level" >&2; exit 2; }
  rm -rf "$tmp/data"; mkdir -p "$tmp/data"
  game=$("$bin" sim --data "$tmp/data" --saved-level "$level" --script "$script" --trace 2>/dev/null |
    awk -F'"t":' '/"event":"OnLevelCompleted"/ { split($2, a, ","); t = a[1] } END { print t + 1 }')
  best=""
  for ((i = 0; i < repeat; ++i)); do
    rm -rf "$tmp/data"; mkdir -p "$tmp/data"
    # perf's task clock is the process's CPU time to the microsecond; GNU time's is in
    # 10 ms steps.
    ms=$(perf stat -x, -e task-clock "$bin" sim --data "$tmp/data" --saved-level "$level" --script "$script" \
      2>&1 >/dev/null | awk -F, '/task-clock/ { print $1 }')
    if [ -z "$best" ] || awk -v a="$ms" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$ms; fi
  done
  awk -v l="$level" -v g="$game" -v ms="$best" 'BEGIN { printf "%-6s %10.2f %12.1f %10.0f\n", l, g, ms, g / (ms / 1000) }'
done

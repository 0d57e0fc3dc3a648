#!/usr/bin/env bash
# What the game itself costs as wasm: `flexfling sim` of the heaviest level (the one whose
# native run takes the most CPU time) with the solver's winning script (scripts/lib/level-runs.sh),
# native and as wasm under node (build/wasm/flexfling.js, scripts/build web), measured in one
# run, the best of REPEAT runs each (CPU time, user + system, start-up and exit included:
# node's start and the module's compilation count against wasm, as a page's would), and
# again without the start-up (a run of one frame subtracted).
#   bench/web_sim_ratio.sh [--level N] [--repeat N] [NATIVE_BIN] [WASM_JS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/level-runs.sh

level=""; repeat=3; bin=build/release/flexfling; wasm=build/wasm/flexfling.js
while [ $# -gt 0 ]; do
  case "$1" in
    --level) level="$2"; shift ;;
    --repeat) repeat="$2"; shift ;;
    -*) echo "web_sim_ratio: unknown option '$1'" >&2; exit 2 ;;
    *.js) wasm="$1" ;;
    *) bin="$1" ;;
  esac
  shift
done
[ -x "$bin" ] || { echo "web_sim_ratio: no $bin (scripts/build release)" >&2; exit 2; }
[ -f "$wasm" ] || { echo "web_sim_ratio: no $wasm (scripts/build web)" >&2; exit 2; }
tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT
write_winning_scripts "$bin" "$tmp/scripts" web_sim_ratio || exit 2

# CPU seconds of one run: cpu COMMAND...
cpu() {
  rm -rf "$tmp/data"; mkdir -p "$tmp/data"
  local TIMEFORMAT='%U %S'
  { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ printf "%.3f", $1 + $2 }'
}
best() {  # best REPEAT COMMAND...
  local n="$1" b=""; shift
  for ((i = 0; i < n; ++i)); do
    local s; s=$(cpu "$@")
    if [ -z "$b" ] || awk -v a="$s" -v b="$b" 'BEGIN { exit !(a < b) }'; then b=$s; fi
  done
  echo "$b"
}
if [ -z "$level" ]; then
  heaviest=0 most=0
  for ((l = 0; l < $(shipped_level_count content); ++l)); do
    s=$(cpu "$bin" sim --data "$tmp/data" --saved-level "$l" --script "$tmp/scripts/$l")
    if awk -v a="$s" -v b="$most" 'BEGIN { exit !(a > b) }'; then most=$s heaviest=$l; fi
  done
  level=$heaviest
fi
script="$tmp/scripts/$level"
native=$(best "$repeat" "$bin" sim --data "$tmp/data" --saved-level "$level" --script "$script")
export NODE_PATH=/usr/share/nodejs
web=$(best "$repeat" node --no-experimental-fetch "$wasm" sim --content content --data "$tmp/data" --saved-level "$level" --script "$script")
# The same start-up with one frame: what the level's play costs is the difference.
native0=$(best "$repeat" "$bin" sim --data "$tmp/data" --saved-level "$level" --do "frames 1")
web0=$(best "$repeat" node --no-experimental-fetch "$wasm" sim --content content --data "$tmp/data" --saved-level "$level" --do "frames 1")
awk -v l="$level" -v n="$native" -v w="$web" -v n0="$native0" -v w0="$web0" 'BEGIN {
  printf "web sim ratio: level index %d, native %.3f s CPU, wasm under node %.3f s CPU: wasm/native = %.2f\n", l, n, w, w / n
  printf "web sim ratio: start-up and one frame: native %.3f s, wasm %.3f s; the play alone: native %.3f s, wasm %.3f s: wasm/native = %.2f\n", n0, w0, n - n0, w - w0, (w - w0) / (n - n0) }'

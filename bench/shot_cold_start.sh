#!/usr/bin/env bash
# Cold start of `flexfling shot` to its first rendered frame: the whole process, from exec
# to the PNG on disk, with one frame of simulation. Goal: under 400 ms on llvmpipe.
# Usage: bench/shot_cold_start.sh [BUILD_DIR] [CONTENT_DIR] [RUNS]
# (defaults: build/release, the render demo scene of the GL tests, 15 runs).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
content="${2:-tests/engine/gl/fixtures/content}"
runs="${3:-15}"
bin="$build/flexfling"
[ -x "$bin" ] || { echo "shot_cold_start: no $bin (build it first)" >&2; exit 2; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
times=()
for i in $(seq "$runs"); do
  start=$(date +%s%N)
  "$bin" shot --content "$content" --data "$tmp/data" --do "frames 1" --out "$tmp/shot.png"
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000000 )))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "flexfling shot cold start over $runs runs: min ${sorted[0]} ms, median ${sorted[$((runs / 2))]} ms, max ${sorted[$((runs - 1))]} ms"

# The fixed runs that scripts/trace-compare records and bench/frame_instructions.sh measures
# (sourced, not run): good throws (the middle of each base's window), short throws, an
# overshoot into the water, and three throws of nothing on the first segment, which
# collapse it under the player (measured by the frame budget only). The whole-level runs of
# the frame budget are the solver's winning scripts (flexfling solve --all --json, which
# scripts/check-world writes to <build>/world.json).
declare -A level_runs=(
  [good]="throw 0.63; until OnPlayerPositionResetted; throw 0.72; until OnPlayerPositionResetted; throw 0.62; until OnPlayerPositionResetted; throw 0.62; until OnPlayerPositionResetted; throw 0.68; until OnPlayerPositionResetted"
  [short]="throw 0.2; until OnPlayerPositionResetted; throw 0.2; until OnPlayerPositionResetted; throw 0.2; until OnPlayerPositionResetted; wait 3"
  [over]="throw 1; wait 6; throw 0.63; until OnPlayerPositionResetted"
  [collapse]="throw 0; until OnPlayerPositionResetted; throw 0; until OnPlayerPositionResetted; throw 0; until OnLevelFailed; wait 2"
)
# The hand-made levels, by saved-level index (the later ones are generated from the same
# pieces by scripts/generate-levels).
hand_made_levels="0 1 2"
# The shipped levels, by saved-level index (0 = content/levels/level_01.json).
shipped_level_count() { ls "$1"/levels/level_*.json 2>/dev/null | wc -l; }

# Writes each level's winning script, with a second of its completed screen after the win,
# to DIR/<level index>: from <BIN's folder>/world.json, which scripts/check-world writes,
# or, when that is missing, from a `BIN solve --all --json` run now. WHO names the caller in
# messages. Usage: write_winning_scripts BIN DIR WHO
write_winning_scripts() {
  local bin="$1" dir="$2" who="$3"
  local world
  world="$(dirname "$bin")/world.json"
  mkdir -p "$dir"
  if [ ! -s "$world" ]; then
    echo "$who: no $world; solving every level for the winning scripts" >&2
    world="$dir/world.json"
    "$bin" solve --all --json >"$world" || { echo "$who: flexfling solve --all failed" >&2; return 2; }
  fi
  python3 - "$world" "$dir" <<'PY'
import json, sys
for line in open(sys.argv[1]):
    if line.strip():
        r = json.loads(line)
        open(f"{sys.argv[2]}/{r['level']}", "w").write(r["script"] + "wait 1\n")
PY
}

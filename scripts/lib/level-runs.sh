# The fixed runs that scripts/trace-compare records and bench/frame_instructions.sh measures
# (sourced, not run): good throws (the middle of each base's window), short throws to a
# collapse, an overshoot into the water. The whole-level runs of the frame budget are the
# solver's winning scripts (flexfling solve --all --json, which scripts/check-world writes to
# <build>/world.json).
declare -A level_runs=(
  [good]="throw 0.63; until OnPlayerPositionResetted; throw 0.72; until OnPlayerPositionResetted; throw 0.62; until OnPlayerPositionResetted; throw 0.62; until OnPlayerPositionResetted; throw 0.68; until OnPlayerPositionResetted"
  [short]="throw 0.2; until OnPlayerPositionResetted; throw 0.2; until OnPlayerPositionResetted; throw 0.2; until OnPlayerPositionResetted; wait 3"
  [over]="throw 1; wait 6; throw 0.63; until OnPlayerPositionResetted"
)
# The hand-made levels, by saved-level index (the later ones are generated from the same
# pieces by scripts/generate-levels).
hand_made_levels="0 1 2"
# The shipped levels, by saved-level index (0 = content/levels/level_01.json).
shipped_level_count() { ls "$1"/levels/level_*.json 2>/dev/null | wc -l; }

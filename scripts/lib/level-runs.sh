# The fixed runs that scripts/trace-compare records and bench/frame_instructions.sh measures on
# every shipped level (sourced, not run): good throws (the middle of each base's window), short
# throws to a collapse, an overshoot into the water.
declare -A level_runs=(
  [good]="throw 0.63; until OnPlayerPositionResetted; throw 0.72; until OnPlayerPositionResetted; throw 0.62; until OnPlayerPositionResetted; throw 0.62; until OnPlayerPositionResetted; throw 0.68; until OnPlayerPositionResetted"
  [short]="throw 0.2; until OnPlayerPositionResetted; throw 0.2; until OnPlayerPositionResetted; throw 0.2; until OnPlayerPositionResetted; wait 3"
  [over]="throw 1; wait 6; throw 0.63; until OnPlayerPositionResetted"
)
# The shipped levels, by saved-level index (0 = content/levels/level_01.json).
shipped_level_count() { ls "$1"/levels/level_*.json 2>/dev/null | wc -l; }

# The fixed runs that scripts/trace-compare records and bench/frame_instructions.sh measures on
# every shipped level (sourced, not run): good throws (the middle of each base's window), short
# throws to a collapse, an overshoot into the water.
declare -A level_runs=(
  [good]="throw 0.63; until OnPlayerPositionResetted; throw 0.72; until OnPlayerPositionResetted; throw 0.62; until OnPlayerPositionResetted; throw 0.62; until OnPlayerPositionResetted; throw 0.68; until OnPlayerPositionResetted"
  [short]="throw 0.2; until OnPlayerPositionResetted; throw 0.2; until OnPlayerPositionResetted; throw 0.2; until OnPlayerPositionResetted; wait 3"
  [over]="throw 1; wait 6; throw 0.63; until OnPlayerPositionResetted"
)
# Each level played to its end, by saved-level index: a good release on every segment (the
# bar steps of kGoodThrow in bench/GameBench.cpp, (step - 0.5) / 60, with the soft release
# after the second level's knock-back), a throw into the final minigame, its end and a moment
# of the end screen. A level without an entry here is measured with the good throws above.
R="until OnPlayerPositionResetted"
END="throw 0.62; until OnLevelCompleted; wait 2"
declare -A level_whole=(
  [0]="throw 0.625; $R; throw 0.7083; $R; throw 0.6083; $R; $END"
  [1]="throw 0.8083; $R; throw 0.7417; $R; throw 0.7417; $R; throw 0.525; $R; throw 0.6083; $R; $END"
  [2]="throw 0.6583; $R; throw 0.725; $R; throw 0.7417; $R; throw 0.5917; $R; throw 0.675; $R; $END"
)
unset R END
# The shipped levels, by saved-level index (0 = content/levels/level_01.json).
shipped_level_count() { ls "$1"/levels/level_*.json 2>/dev/null | wc -l; }

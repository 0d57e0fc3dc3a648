// Grid cells of the path network: a world position rounded to whole units per axis.
//
// Each coordinate goes to the nearest whole number, exact halves to the even neighbour
// (0.5 → 0, 1.5 → 2, 2.5 → 2, −0.5 → 0), as the default floating-point rounding does.
// Coordinates beyond the 32-bit range are held at its ends and a NaN reads as 0, so every
// position has a cell.
#pragma once

#include "engine/math/Math.h"

namespace game {

engine::Vec3i GridCell(const engine::Vec3& position);

}  // namespace game

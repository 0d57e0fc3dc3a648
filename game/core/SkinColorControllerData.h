// SkinColorControllerData: one skin colour band of the design asset (the game design calls it
// SkinColorController.Data; SkinColorController re-exports it as `using Data =
// SkinColorControllerData;`). Bands are authored in ascending order of `level`; the lookup
// that picks a band for a character's level belongs to SkinColorController.
// Plain authored record: the code gives it no meaningful defaults.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "game/core/GameEnums.h"

#include <cstdint>

namespace game {

struct SkinColorControllerData {
    SkinColor skinColor = SkinColor::grey;  // the band's named colour
    engine::Color skinMat;                  // the band's colour value (a colour, despite the name)
    int32_t level = 0;                      // lowest character level of the band

    static void Describe(engine::TypeBuilder<SkinColorControllerData>& t) {
        t.Field("skinColor", &SkinColorControllerData::skinColor)
            .Field("skinMat", &SkinColorControllerData::skinMat)
            .Field("level", &SkinColorControllerData::level);
    }
};

}  // namespace game

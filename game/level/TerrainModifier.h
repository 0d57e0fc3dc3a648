// TerrainModifier: a volume that marks a stretch of path as ice, mud or normal ground.
//
// It is the responder of a hurt box on its object or below it. When the player's hit box
// enters, it raises OnTerrainChanged(terrainType, true); when any hit box leaves,
// OnTerrainChanged(terrainType, false) — each only when someone listens. It counts nothing:
// two overlapping volumes report their own entries and exits and the last report wins.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "game/core/GameEnums.h"
#include "game/core/Hurtbox.h"
#include "game/core/IHurtboxResponder.h"

namespace game {

class TerrainModifier : public engine::Component, public IHurtboxResponder {
public:
    using TerrainType = game::TerrainType;

    TerrainType terrainType = TerrainType::normal;  // authored

    void GetHitBy(Hitbox& hitbox, Hurtbox& hurtbox) override;
    void TriggerExitBy(Hitbox& hitbox, Hurtbox& hurtbox) override;

    static void Describe(engine::TypeBuilder<TerrainModifier>& t) {
        t.Field("terrainType", &TerrainModifier::terrainType);
    }
};

}  // namespace game

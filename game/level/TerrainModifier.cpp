/*
 * Turns hurt box contacts into terrain events carrying the authored type, true on entry and false
 * on exit, keeping no state between them.
 */
#include "game/level/TerrainModifier.h"

#include "game/core/GameEvents.h"

namespace game {

void TerrainModifier::GetHitBy(Hitbox&, Hurtbox&) {
    if (!GameEvents::OnTerrainChanged.empty()) GameEvents::OnTerrainChanged.Raise(terrainType, true);
}

void TerrainModifier::TriggerExitBy(Hitbox&, Hurtbox&) {
    if (!GameEvents::OnTerrainChanged.empty()) GameEvents::OnTerrainChanged.Raise(terrainType, false);
}

}  // namespace game

/*
 * Checks that a terrain patch turns contacts on its hurtbox into OnTerrainChanged reports that
 * carry the patch's terrain type and whether it was entered or left. The tests call the hurtbox's
 * enter and exit methods directly, so no physics step or frame is needed. The listener is a plain
 * function that writes to a file-level vector, so that vector has to be cleared before listening
 * and the listener removed afterwards.
 */
#include "game/level/TerrainModifier.h"

#include "engine/runtime/RunnerHooks.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"
#include "game/core/Hitbox.h"
#include "game/core/Hurtbox.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using game::TerrainType;

namespace {

std::vector<std::pair<TerrainType, bool>> reports;
void Record(TerrainType t, bool entered) { reports.emplace_back(t, entered); }

struct Patch {
    engine::World world;
    game::Hurtbox* hurtbox = nullptr;
    game::Hitbox* small = nullptr;
    game::Hitbox* large = nullptr;

    explicit Patch(TerrainType type) {
        world.BeginLoad();
        engine::Object& o = world.CreateObject("Patch");
        o.AddComponent<game::TerrainModifier>().terrainType = type;
        hurtbox = &o.AddComponent<game::Hurtbox>();
        // The patch lets in small hit boxes; the hit box named small keeps its default type, so
        // the expected entries also depend on that default.
        hurtbox->hitboxToInteract = game::Hitbox::HitboxType::small;
        world.EndLoad();
        small = &world.CreateObject("PlayerHitbox").AddComponent<game::Hitbox>();
        large = &world.CreateObject("OtherHitbox").AddComponent<game::Hitbox>();
        large->hitboxType = game::Hitbox::HitboxType::large;
    }
};

}  // namespace

TEST(TerrainModifier, ReportsEveryEntryAndEveryExitWithItsType) {
    for (TerrainType type : {TerrainType::ice, TerrainType::mud, TerrainType::normal}) {
        Patch patch(type);
        reports.clear();
        game::GameEvents::OnTerrainChanged.Add(&Record);
        patch.hurtbox->GetHitBy(*patch.small);
        patch.hurtbox->TriggerExitBy(*patch.small);
        patch.hurtbox->GetHitBy(*patch.small);
        // A hit box of the other type is not let in, but its exit still comes through.
        patch.hurtbox->GetHitBy(*patch.large);
        patch.hurtbox->TriggerExitBy(*patch.large);
        game::GameEvents::OnTerrainChanged.Remove(&Record);
        // Five calls give four reports: the large hit box's entry is the one that adds nothing,
        // while its exit supplies the last pair.
        std::vector<std::pair<TerrainType, bool>> expected = {{type, true}, {type, false}, {type, true}, {type, false}};
        EXPECT_EQ(reports, expected) << engine::EnumName(type);
    }
}

TEST(TerrainModifier, RaisesNothingWhenNobodyListens) {
    Patch patch(TerrainType::ice);
    std::vector<std::string> raised;
    // The sink holds a reference to the local vector, so it must be reset before the test returns.
    engine::RunnerHooks::SetTraceSink([&](std::string_view e, const nlohmann::json&) { raised.emplace_back(e); });
    patch.hurtbox->GetHitBy(*patch.small);
    patch.hurtbox->TriggerExitBy(*patch.small);
    engine::RunnerHooks::SetTraceSink(nullptr);
    EXPECT_TRUE(raised.empty());
}

/*
 * Checks that the water takes its colours from the environment of the saved level and reports the
 * player's fall into it. The saved level goes in through the test session, which has to exist
 * before MakeWater builds the object, because the colours are already in place once the load ends.
 * The level-to-environment rule is first checked alone through a static call, then by reading the
 * colours back from the surface and its material. The hit test drives the hurtbox by hand and
 * records what OnPlayerHitWater delivers.
 */
#include "game/level/WaterController.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/WaterSurface.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"
#include "game/core/Hitbox.h"
#include "game/core/Hurtbox.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using game::Environment;
using game::WaterController;

namespace {

const engine::Color kShallow[3] = {{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f}};

// Every colour depends on env, so a surface that took the wrong environment's entry fails the
// comparison. For env 2 the deep colour is {0, 0, 0.2} and the horizon colour {1, 0.2, 0}.
WaterController::WaterColorConfig Colors(int env) {
    WaterController::WaterColorConfig c;
    c.shallowColor = kShallow[env];
    c.deepColor = {0.0f, 0.0f, float(env) / 10.0f};
    c.horizonColor = {1.0f, float(env) / 10.0f, 0.0f};
    return c;
}

// A water object as content builds it: surface, renderer and controller, fields set before
// the components are created.
engine::Object& MakeWater(engine::World& world, bool nullForDesert = false) {
    world.BeginLoad();
    engine::Object& o = world.CreateObject("Water");
    o.AddComponent<engine::MeshRenderer>().meshName = "plane";
    o.AddComponent<engine::WaterSurface>();
    auto& water = o.AddComponent<WaterController>();
    water.waterColors.Add(Environment::punchIslands, Colors(0));
    water.waterColors.Add(Environment::desertOfPower,
                          nullForDesert ? std::nullopt : std::optional<WaterController::WaterColorConfig>(Colors(1)));
    water.waterColors.Add(Environment::forsetOfMight, Colors(2));
    world.EndLoad();
    return o;
}

}  // namespace

TEST(WaterController, TenSavedLevelsPerEnvironmentCycling) {
    // The environment is the level divided by ten, modulo three: 55 / 10 = 5 and 5 % 3 = 2, the
    // third one. The pairs 9/10, 19/20 and 29/30 sit on both sides of each switch.
    struct Case { int level; Environment env; };
    const Case cases[] = {{0, Environment::punchIslands},  {9, Environment::punchIslands},
                          {10, Environment::desertOfPower}, {19, Environment::desertOfPower},
                          {20, Environment::forsetOfMight}, {29, Environment::forsetOfMight},
                          {30, Environment::punchIslands},  {55, Environment::forsetOfMight}};
    for (const Case& c : cases) EXPECT_EQ(WaterController::EnvironmentForLevel(c.level), c.env) << c.level;
}

TEST(WaterController, TakesTheColoursOfTheSavedLevelsEnvironmentAtCreation) {
    for (int env = 0; env < 3; ++env) {
        // Gives levels 3, 13 and 23, one inside each block of ten.
        testsupport::TestSession reg(env * 10 + 3);
        engine::Object& water = MakeWater(reg.world);
        const auto& surface = *water.GetComponent<engine::WaterSurface>();
        EXPECT_EQ(surface.shallowColor, Colors(env).shallowColor) << env;
        EXPECT_EQ(surface.deepColor, Colors(env).deepColor) << env;
        EXPECT_EQ(surface.horizonColor, Colors(env).horizonColor) << env;
        // ...and the surface wrote them into its material.
        auto& renderer = *water.GetComponent<engine::MeshRenderer>();
        EXPECT_EQ(renderer.EffectiveColor("_ShallowColor"), Colors(env).shallowColor) << env;
    }
}

TEST(WaterController, AnEmptyEntryKeepsTheAuthoredColours) {
    // Level 12 falls in the second block of ten, the desert, whose entry is the empty one here.
    testsupport::TestSession reg(12);
    engine::Object& water = MakeWater(reg.world, /*nullForDesert=*/true);
    EXPECT_EQ(water.GetComponent<engine::WaterSurface>()->shallowColor, engine::WaterSurface().shallowColor);
}

namespace {
// The handler is a plain function without state, so the heights go to a variable that outlives
// each test and has to be cleared before use.
std::vector<float> hits;
void RecordHit(float y) { hits.push_back(y); }
}  // namespace

TEST(WaterController, ReportsTheWaterHeightWhenTheHitBoxEntersAndNothingWhenItLeaves) {
    testsupport::TestSession reg;
    engine::Object& water = MakeWater(reg.world);
    water.transform().SetPosition({4, -0.25f, 7});
    reg.world.BeginLoad();
    auto& hurtbox = water.AddComponent<game::Hurtbox>();
    reg.world.EndLoad();
    auto& hitbox = reg.world.CreateObject("Hitbox").AddComponent<game::Hitbox>();

    hits.clear();
    game::GameEvents::OnPlayerHitWater.Add(&RecordHit);
    hurtbox.GetHitBy(hitbox);
    hurtbox.TriggerExitBy(hitbox);
    game::GameEvents::OnPlayerHitWater.Remove(&RecordHit);
    // One element only: the entry reported the y of the water's position, and the exit added
    // nothing.
    EXPECT_EQ(hits, std::vector<float>{-0.25f});
}

#include "game/level/LevelTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/scene/World.h"
#include "game/core/RunnerState.h"
#include "game/level/CircularMultiplierController.h"
#include "game/level/CircularMultiplierZone.h"
#include "game/level/EnvironmentStyle.h"
#include "game/level/GateController.h"
#include "game/level/GemController.h"
#include "game/level/TerrainModifier.h"
#include "game/level/WaterController.h"

namespace game {

namespace {

// [{"name":"Gate0","gateType":"adder","value":5,"triggered":false}, ...] in hierarchy order,
// used gates included.
nlohmann::json GatesSection(engine::World& world) {
    nlohmann::json list = nlohmann::json::array();
    for (const GateController* g : world.FindAll<GateController>(true))
        list.push_back({{"name", g->object().name()},
                        {"gateType", std::string(engine::EnumName(g->gateType))},
                        {"value", g->value},
                        {"triggered", g->triggered}});
    return list;
}

// [{"name":"RingTarget3","multipliersValue":[30,20,10],"lastTriggeredMultiplierValue":0,
//   "triggered":false,"labelsShown":true}, ...]; labelsShown: the first ring's label is active.
nlohmann::json RingTargetsSection(engine::World& world) {
    nlohmann::json list = nlohmann::json::array();
    for (const CircularMultiplierController* c : world.FindAll<CircularMultiplierController>(true)) {
        bool shown = false;
        if (!c->multiplierRings.empty())
            if (const CircularMultiplierZone* ring = c->multiplierRings.front().Get())
                if (const engine::TextLabel* label = ring->valueText.Get()) shown = label->object().activeSelf();
        list.push_back({{"name", c->object().name()},
                        {"multipliersValue", c->multipliersValue},
                        {"lastTriggeredMultiplierValue", c->lastTriggeredMultiplierValue},
                        {"triggered", c->triggered},
                        {"labelsShown", shown}});
    }
    return list;
}

}  // namespace

void RegisterLevelTypes(engine::TypeRegistry& registry) {
    registry.Register<CircularMultiplierController>("CircularMultiplierController");
    registry.Register<CircularMultiplierZone>("CircularMultiplierZone");
    registry.Register<EnvironmentStyle>("EnvironmentStyle");
    registry.Register<GateController>("GateController");
    registry.Register<GemController>("GemController");
    registry.Register<TerrainModifier>("TerrainModifier");
    registry.Register<WaterController>("WaterController");
    RunnerState::SetSection("gates", GatesSection);
    RunnerState::SetSection("ringTargets", RingTargetsSection);
}

}  // namespace game

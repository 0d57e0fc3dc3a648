/*
 * Makes the level's component types known to the content registry under fixed names, and supplies
 * four JSON sections of run state: the final walk, the gates, the ring targets and the obstacles.
 * RegisterLevelTypes is the entry point; it hands RunnerState the section functions themselves,
 * not a snapshot. Each function works from the world it is passed, keeps nothing between calls and
 * writes to no component, so its result shows the state at the moment it is called.
 */
#include "game/level/LevelTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/core/GameEvent.h"
#include "game/core/RunnerState.h"
#include "game/level/CircularMultiplierController.h"
#include "game/level/CircularMultiplierZone.h"
#include "game/level/CubeMultiplier.h"
#include "game/level/EnvironmentScenery.h"
#include "game/level/EnvironmentStyle.h"
#include "game/level/FinalMinigame.h"
#include "game/level/GateController.h"
#include "game/level/GemController.h"
#include "game/level/HazardController.h"
#include "game/level/Mover.h"
#include "game/level/Rotater.h"
#include "game/level/Saw.h"
#include "game/level/TerrainModifier.h"
#include "game/level/WaterController.h"

#include <string>

namespace game {

namespace {

// {"numberOfSmallEnemies":3,"numberOfBigEnemies":2,"isMinigame":false,
//  "currentMultiplierCounter":0,"multipliers":[1,1.1,...],"timeScale":1}; null without one.
nlohmann::json MinigameSection(engine::World& world) {
    const FinalMinigame* minigame = world.FindFirst<FinalMinigame>(true);
    if (!minigame) return nullptr;
    // Starts as an explicit array, so that a walk without cubes reports [] and not null.
    nlohmann::json values = nlohmann::json::array();
    // A cube whose handle reads empty is skipped, so the list can be shorter than the minigame's
    // own and a position in it is then no longer the cube's index.
    for (const auto& cube : minigame->multipliers)
        if (const CubeMultiplier* c = cube.Get()) values.push_back(trace::Float(c->multiplierValue));
    return {{"numberOfSmallEnemies", minigame->numberOfSmallEnemies},
            {"numberOfBigEnemies", minigame->numberOfBigEnemies},
            {"isMinigame", minigame->isMinigameStarted()},
            {"currentMultiplierCounter", minigame->currentMultiplierCounter},
            {"multipliers", values},
            {"timeScale", trace::Float(world.time().timeScale)}};
}

// [{"name":"Gate0","gateType":"adder","value":5,"triggered":false}, ...] in hierarchy order,
// used gates included.
nlohmann::json GatesSection(engine::World& world) {
    nlohmann::json list = nlohmann::json::array();
    // The value is the stored, signed one: a subtractor authored as 3 reads -3 here. A multiplier
    // of 2 and an adder of 2 both read 2, so only gateType tells them apart.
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
        // Stays false when the target has no rings, or its first ring or that ring's label is
        // missing, so false alone does not prove that a label was hidden.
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

// An empty handle gives an empty string, so a mover or rotater without its object is still listed,
// with "" as the name.
std::string NameOf(const engine::ObjectHandle& o) { return o ? o.Get()->name() : std::string(); }

// {"movers": [{"target", "current", "playAnimation"}], "rotaters": [{"objToRotate", "t",
// "playAnimation"}], "hazards": [{"name", "animatorEnabled"}]}, in creation order; objects
// by name, an animator that is missing as null.
nlohmann::json ObstaclesSection(engine::World& world) {
    nlohmann::json movers = nlohmann::json::array(), rotaters = nlohmann::json::array(),
                   hazards = nlohmann::json::array();
    // One walk over the components fills all three lists, each in the order of the walk. The
    // else-if chain puts a component in at most one list, and components of other types fall
    // through unrecorded.
    world.ForEachComponent(false, [&](engine::Component* c) {
        if (auto* m = dynamic_cast<Mover*>(c)) {
            movers.push_back({{"target", NameOf(m->target)}, {"current", m->current}, {"playAnimation", m->playAnimation}});
        } else if (auto* r = dynamic_cast<Rotater*>(c)) {
            rotaters.push_back(
                {{"objToRotate", NameOf(r->objToRotate)}, {"t", r->t}, {"playAnimation", r->playAnimation}});
        } else if (auto* h = dynamic_cast<HazardController*>(c)) {
            // Three outcomes are kept apart: true for a running animator, false for one switched
            // off, such as one held back until the level starts, and null for a hazard that has
            // none.
            nlohmann::json animator = h->animator ? nlohmann::json(h->animator->enabled()) : nlohmann::json();
            hazards.push_back({{"name", h->object().name()}, {"animatorEnabled", animator}});
        }
    });
    return {{"movers", movers}, {"rotaters", rotaters}, {"hazards", hazards}};
}

}  // namespace

void RegisterLevelTypes(engine::TypeRegistry& registry) {
    // The names are written out and not derived from the classes, so renaming a class leaves its
    // registered name as it was.
    registry.Register<CircularMultiplierController>("CircularMultiplierController");
    registry.Register<CircularMultiplierZone>("CircularMultiplierZone");
    registry.Register<EnvironmentStyle>("EnvironmentStyle");
    registry.Register<GateController>("GateController");
    registry.Register<GemController>("GemController");
    registry.Register<TerrainModifier>("TerrainModifier");
    registry.Register<WaterController>("WaterController");
    registry.Register<CubeMultiplier>("CubeMultiplier");
    registry.Register<FinalMinigame>("FinalMinigame");
    // Sections go to RunnerState through a static call, not into the registry passed in. They
    // expose state that the types' described fields leave out, such as a gate's triggered flag.
    RunnerState::SetSection("minigame", MinigameSection);
    RunnerState::SetSection("gates", GatesSection);
    RunnerState::SetSection("ringTargets", RingTargetsSection);
    registry.Register<HazardController>("HazardController");
    registry.Register<Mover>("Mover");
    registry.Register<Rotater>("Rotater");
    registry.Register<Saw>("Saw");
    RunnerState::SetSection("obstacles", ObstaclesSection);
    registry.Register<EnvironmentScenery>("EnvironmentScenery");
}

}  // namespace game

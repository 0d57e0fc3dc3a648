#include "game/level/LevelTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/core/RunnerState.h"
#include "game/level/EnvironmentStyle.h"
#include "game/level/GemController.h"
#include "game/level/HazardController.h"
#include "game/level/Mover.h"
#include "game/level/Rotater.h"
#include "game/level/Saw.h"
#include "game/level/TerrainModifier.h"
#include "game/level/WaterController.h"

namespace game {

namespace {

std::string NameOf(const engine::ObjectHandle& o) { return o ? o.Get()->name() : std::string(); }

// {"movers": [{"target", "current", "playAnimation"}], "rotaters": [{"objToRotate", "t",
// "playAnimation"}], "hazards": [{"name", "animatorEnabled"}]}, in creation order; objects
// by name, an animator that is missing as null.
nlohmann::json ObstaclesSection(engine::World& world) {
    nlohmann::json movers = nlohmann::json::array(), rotaters = nlohmann::json::array(),
                   hazards = nlohmann::json::array();
    world.ForEachComponent(false, [&](engine::Component* c) {
        if (auto* m = dynamic_cast<Mover*>(c)) {
            movers.push_back({{"target", NameOf(m->target)}, {"current", m->current}, {"playAnimation", m->playAnimation}});
        } else if (auto* r = dynamic_cast<Rotater*>(c)) {
            rotaters.push_back(
                {{"objToRotate", NameOf(r->objToRotate)}, {"t", r->t}, {"playAnimation", r->playAnimation}});
        } else if (auto* h = dynamic_cast<HazardController*>(c)) {
            nlohmann::json animator = h->animator ? nlohmann::json(h->animator->enabled()) : nlohmann::json();
            hazards.push_back({{"name", h->object().name()}, {"animatorEnabled", animator}});
        }
    });
    return {{"movers", movers}, {"rotaters", rotaters}, {"hazards", hazards}};
}

}  // namespace

void RegisterLevelTypes(engine::TypeRegistry& registry) {
    registry.Register<EnvironmentStyle>("EnvironmentStyle");
    registry.Register<GemController>("GemController");
    registry.Register<TerrainModifier>("TerrainModifier");
    registry.Register<WaterController>("WaterController");
    registry.Register<HazardController>("HazardController");
    registry.Register<Mover>("Mover");
    registry.Register<Rotater>("Rotater");
    registry.Register<Saw>("Saw");
    RunnerState::SetSection("obstacles", ObstaclesSection);
}

}  // namespace game

// EnvironmentScenery: the props of the current environment (rocks and palms, dunes and cacti,
// pines) standing in the water beside the level's path. They are scenery only: templates of
// mesh renderers with no collider and no per-frame hook, so the simulation never meets them.
//
// The environment is the one the water takes (WaterController::EnvironmentForLevel of the
// saved current level), chosen once per scene load. One frame after OnLevelGenerated (when
// the level's own set-ups, such as the final minigame's cubes and boss platform, are in
// place) it lays the props out with SceneryLayout: the path is every Spline below the level's
// root in hierarchy order, as its control points joined by straight lines sampled a unit
// apart (no arc-length table is read or built); the keep-outs are the world bounds of every
// mesh renderer below that root, active or not, and a corridor `cameraCorridor` units long
// behind the path's first point, where the camera looks from. Props are copies of the set's
// templates standing on the water's surface (`water`'s height), under this object; they are
// made once and never move. The layout's seed is the saved level mixed with `seed`, so
// a level shows the same scenery on every run, and no draw comes from the game's Random.
// An environment without a set, or a set without props, places nothing.
// Authored fields: water, seed, cameraCorridor, sets (pairs of environment and Set below).
// Content limits (CheckFields): every prop names a template, has a weight >= 0 and a radius
// > 0, distance 0 <= [0] <= [1] <= kMaxDistance and scale 0 < [0] <= [1]; a set's spacing
// is above 0, its density in 0..1, its clearance >= 0 and maxProps in 0..kMaxProps.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Sequence.h"
#include "game/core/GameEnums.h"
#include "game/core/SDictionary.h"
#include "game/level/WaterController.h"

#include <cstdint>
#include <vector>

namespace game {

class LevelConfig;

class EnvironmentScenery : public engine::Component {
public:
    static constexpr float kMaxDistance = 200.0f;
    static constexpr int32_t kMaxProps = 400;

    struct Prop {
        engine::LazyTemplateRef prop;    // the template copied (read when the scene is created, for its environment's set)
        float weight = 1.0f;             // relative chance among the set's props
        float radius = 1.0f;             // footprint at scale 1, world units
        engine::Vec2 distance{4, 12};    // from the path's centre line: nearest, farthest
        engine::Vec2 scale{1, 1};        // uniform scale: smallest, largest
        static void Describe(engine::TypeBuilder<Prop>& t) {
            t.Field("prop", &Prop::prop)
                .Field("weight", &Prop::weight)
                .Field("radius", &Prop::radius)
                .Field("distance", &Prop::distance)
                .Field("scale", &Prop::scale);
        }
    };
    struct Set {
        std::vector<Prop> props;
        float spacing = 4.0f;    // path length between rows of props
        float density = 0.7f;    // chance of a prop on each side of a row
        float clearance = 2.0f;  // free margin around everything the level draws
        int32_t maxProps = 60;
        static void Describe(engine::TypeBuilder<Set>& t) {
            t.Field("props", &Set::props)
                .Field("spacing", &Set::spacing)
                .Field("density", &Set::density)
                .Field("clearance", &Set::clearance)
                .Field("maxProps", &Set::maxProps);
        }
    };

    engine::Handle<WaterController> water;  // authored: the props stand on its surface
    int32_t seed = 0;                       // authored: mixed into every level's layout
    float cameraCorridor = 16.0f;           // authored: kept free behind the path's start
    SDictionary<Environment, Set> sets;     // authored

    static void Describe(engine::TypeBuilder<EnvironmentScenery>& t) {
        t.Field("water", &EnvironmentScenery::water)
            .Field("seed", &EnvironmentScenery::seed)
            .Field("cameraCorridor", &EnvironmentScenery::cameraCorridor)
            .Field("sets", &EnvironmentScenery::sets);
    }
    bool CheckFields(engine::LoadContext& ctx) const;

    void OnCreate() override;

    Environment environment() const { return environment_; }
    // Lays out the current set's props beside the level below `levelRoot` now, replacing
    // any placed before.
    void Place(engine::Object& levelRoot);
    // The props placed, in placement order.
    const std::vector<engine::ObjectHandle>& props() const { return props_; }

private:
    void HandleLevelGenerated(LevelConfig* config);
    engine::Sequence PlaceWhenSetUp(engine::ObjectHandle levelRoot);

    Environment environment_ = Environment::punchIslands;
    int32_t savedLevel_ = 0;
    std::vector<engine::ObjectHandle> props_;
};

}  // namespace game

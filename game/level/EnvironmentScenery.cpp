#include "game/level/EnvironmentScenery.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "engine/spline/Spline.h"
#include "game/core/GameEvents.h"
#include "game/core/LevelConfig.h"
#include "game/core/SaveLoadManager.h"
#include "game/level/SceneryLayout.h"
#include "game/level/WaterController.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

namespace {

// Path samples per world unit of spline.
constexpr double kSamplesPerUnit = 1.0;
// Half the width of the camera's corridor behind the start (the clearance widens it).
constexpr float kCorridorHalfWidth = 2.0f;

std::string Range(engine::Vec2 v) { return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + "]"; }

// The world box of a renderer's mesh on the (x, z) plane; nothing for a renderer without one.
// Reads the mesh's stored bounds (no draw mesh is resolved or rebuilt).
bool FootprintOf(const engine::MeshRenderer& renderer, SceneryLayout::Rect& out) {
    if (!renderer.mesh || renderer.mesh->positions.empty()) return false;
    const engine::Bounds& b = renderer.mesh->bounds;
    const engine::Mat4 m = renderer.transform().localToWorld();
    bool first = true;
    for (int corner = 0; corner < 8; ++corner) {
        const engine::Vec3 local((corner & 1) ? b.max.x : b.min.x, (corner & 2) ? b.max.y : b.min.y,
                                 (corner & 4) ? b.max.z : b.min.z);
        const engine::Vec4 w = m * engine::Vec4(local, 1.0f);
        const engine::Vec2 p(w.x, w.z);
        out.min = first ? p : glm::min(out.min, p);
        out.max = first ? p : glm::max(out.max, p);
        first = false;
    }
    return true;
}

// splitmix64's finaliser: the saved level and the authored seed into one layout seed.
uint64_t Mix(uint64_t a, uint64_t b) {
    uint64_t z = a * 0x9E3779B97F4A7C15ull + b;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

bool EnvironmentScenery::CheckFields(engine::LoadContext& ctx) const {
    bool ok = engine::CheckField(ctx, cameraCorridor >= 0.0f && cameraCorridor <= kMaxDistance, "cameraCorridor",
                                 "must lie within 0.." + std::to_string(kMaxDistance) + ", got " +
                                     std::to_string(cameraCorridor));
    engine::FieldScope setsScope(ctx, "sets");
    for (const auto& [env, set] : sets) {
        engine::FieldScope setScope(ctx, std::string(engine::EnumName(env)));
        ok = engine::CheckField(ctx, set.spacing > 0.0f, "spacing", "must be above 0, got " + std::to_string(set.spacing)) && ok;
        ok = engine::CheckField(ctx, set.density >= 0.0f && set.density <= 1.0f, "density",
                                "must lie within 0..1, got " + std::to_string(set.density)) && ok;
        ok = engine::CheckField(ctx, set.clearance >= 0.0f && set.clearance <= kMaxDistance, "clearance",
                                "must lie within 0.." + std::to_string(kMaxDistance) + ", got " +
                                    std::to_string(set.clearance)) && ok;
        ok = engine::CheckField(ctx, set.maxProps >= 0 && set.maxProps <= kMaxProps, "maxProps",
                                "must lie within 0.." + std::to_string(kMaxProps) + ", got " +
                                    std::to_string(set.maxProps)) && ok;
        engine::FieldScope propsScope(ctx, "props");
        for (std::size_t i = 0; i < set.props.size(); ++i) {
            const Prop& p = set.props[i];
            engine::FieldScope propScope(ctx, "[" + std::to_string(i) + "]");
            ok = engine::CheckField(ctx, static_cast<bool>(p.prop), "prop", "names no template") && ok;
            ok = engine::CheckField(ctx, p.weight >= 0.0f, "weight", "must be 0 or more, got " + std::to_string(p.weight)) && ok;
            ok = engine::CheckField(ctx, p.radius > 0.0f && p.radius <= kMaxDistance, "radius",
                                    "must lie above 0 and at most " + std::to_string(kMaxDistance) + ", got " +
                                        std::to_string(p.radius)) && ok;
            ok = engine::CheckField(ctx, 0.0f <= p.distance.x && p.distance.x <= p.distance.y && p.distance.y <= kMaxDistance,
                                    "distance",
                                    "must be [nearest, farthest] with 0 <= nearest <= farthest <= " +
                                        std::to_string(kMaxDistance) + ", got " + Range(p.distance)) && ok;
            ok = engine::CheckField(ctx, 0.0f < p.scale.x && p.scale.x <= p.scale.y && p.scale.y <= 100.0f, "scale",
                                    "must be [smallest, largest] with 0 < smallest <= largest <= 100, got " +
                                        Range(p.scale)) && ok;
        }
    }
    return ok;
}

void EnvironmentScenery::OnCreate() {
    SaveLoadManager* saves = SaveLoadManager::Instance();
    savedLevel_ = saves ? saves->GetPlayerData().currentLevel : 0;
    environment_ = WaterController::EnvironmentForLevel(savedLevel_);
    Listen(GameEvents::OnLevelGenerated, &EnvironmentScenery::HandleLevelGenerated);
}

void EnvironmentScenery::HandleLevelGenerated(LevelConfig* config) {
    if (config && sets.Find(environment_)) StartSequence(PlaceWhenSetUp(config->object().handle()));
}

engine::Sequence EnvironmentScenery::PlaceWhenSetUp(engine::ObjectHandle levelRoot) {
    co_await engine::NextFrame();
    if (engine::Object* root = levelRoot.Get()) Place(*root);
}

void EnvironmentScenery::Place(engine::Object& levelRoot) {
    for (const engine::ObjectHandle& p : props_)
        if (engine::Object* o = p.Get()) world().DestroyNow(*o);
    props_.clear();
    const Set* set = sets.Find(environment_);
    if (!set || set->props.empty()) return;

    std::vector<SceneryLayout::PathPoint> path;
    for (const engine::Spline* spline : levelRoot.GetComponentsInChildren<engine::Spline>(true)) {
        const int steps = std::clamp(int(std::ceil(spline->Length() * kSamplesPerUnit)), 1, 4096);
        for (int i = 0; i <= steps; ++i) {
            const engine::SplineSample s = spline->Evaluate(double(i) / double(steps));
            const engine::Vec2 forward(s.forward.x, s.forward.z);
            const float len = glm::length(forward);
            // A sample looking straight up or down has no direction on the water: skip it.
            if (!(len > 1e-4f)) continue;
            path.push_back({engine::Vec2(s.position.x, s.position.z), forward / len});
        }
    }
    if (path.empty()) return;

    std::vector<SceneryLayout::Rect> keepOut;
    for (const engine::MeshRenderer* r : levelRoot.GetComponentsInChildren<engine::MeshRenderer>(true)) {
        SceneryLayout::Rect rect;
        if (FootprintOf(*r, rect)) keepOut.push_back(rect);
    }
    const SceneryLayout::PathPoint& start = path.front();
    for (float back = 0.0f; back <= cameraCorridor; back += 1.0f) {
        const engine::Vec2 at = start.position - start.forward * back;
        keepOut.push_back({at - engine::Vec2(kCorridorHalfWidth), at + engine::Vec2(kCorridorHalfWidth)});
    }

    std::vector<SceneryLayout::Kind> kinds;
    for (const Prop& p : set->props)
        kinds.push_back({p.weight, p.radius, p.distance.x, p.distance.y, p.scale.x, p.scale.y});
    const SceneryLayout::Settings settings{set->spacing, set->density, set->clearance, set->maxProps};
    const uint64_t layoutSeed = Mix(uint64_t(uint32_t(savedLevel_)), uint64_t(uint32_t(seed)));
    const float waterY = water ? water->transform().position().y : 0.0f;

    for (const SceneryLayout::Placement& place : SceneryLayout::Place(path, keepOut, kinds, settings, layoutSeed)) {
        const engine::Object* prefab = set->props[std::size_t(place.kind)].prop.get();
        if (!prefab) continue;  // its file failed to load (the loader logged why)
        engine::Object& prop =
            world().Instantiate(*prefab, engine::Vec3(place.position.x, waterY, place.position.y),
                                engine::math::AngleAxis(place.yawDegrees, engine::math::kUp), &object());
        prop.transform().SetLocalScale(prefab->transform().localScale() * place.scale);
        props_.push_back(prop.handle());
    }
}

}  // namespace game

#include "game/level/EnvironmentScenery.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "engine/spline/Spline.h"
#include "game/core/GameEvents.h"
#include "game/core/LevelConfig.h"
#include "game/level/SceneryLayout.h"
#include "game/level/WaterController.h"
#include "game/session/Session.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

namespace {

// The longest step between two path samples, world units.
constexpr float kPathStep = 1.0f;
// Half the width of the camera's corridor behind the start (the clearance widens it).
constexpr float kCorridorHalfWidth = 2.0f;

std::string Range(engine::Vec2 v) { return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + "]"; }

// The (x, z) box of a mesh's bounds under the world matrix `m`.
SceneryLayout::Rect FootprintOf(const engine::Bounds& b, const engine::Mat4& m) {
    SceneryLayout::Rect out;
    for (int corner = 0; corner < 8; ++corner) {
        const engine::Vec3 local((corner & 1) ? b.max.x : b.min.x, (corner & 2) ? b.max.y : b.min.y,
                                 (corner & 4) ? b.max.z : b.min.z);
        const engine::Vec4 w = m * engine::Vec4(local, 1.0f);
        const engine::Vec2 p(w.x, w.z);
        out.min = corner == 0 ? p : glm::min(out.min, p);
        out.max = corner == 0 ? p : glm::max(out.max, p);
    }
    return out;
}

// Every mesh renderer's footprint below `o` (inactive ones too: what is hidden now may show
// later). The world matrices are composed on the way down rather than read from each
// transform, whose cached chains the level does not need filled this early. Renderers are
// read as authored (their stored mesh), so no draw mesh is resolved or rebuilt.
void CollectFootprints(const engine::Object& o, const engine::Mat4& parentWorld, std::vector<SceneryLayout::Rect>& out) {
    const engine::Mat4 world = parentWorld * o.transform().localMatrix();
    if (const auto* r = o.GetComponent<engine::MeshRenderer>())
        if (r->mesh && !r->mesh->positions.empty()) out.push_back(FootprintOf(r->mesh->bounds, world));
    for (const engine::Object* child : o.children()) CollectFootprints(*child, world, out);
}

// The spline's control points in world space, with points added on the straight lines
// between them so no two are more than a unit apart. The curve passes through its control
// points and strays little between them at the scale of the scenery, and this reads no
// arc-length table (building one is the level's business, when it needs it).
void AddPathOf(const engine::Spline& spline, std::vector<SceneryLayout::PathPoint>& out) {
    const std::size_t n = spline.pointCount();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const engine::Vec3 a = spline.GetPoint(i), b = spline.GetPoint(i + 1);
        const engine::Vec2 from(a.x, a.z), to(b.x, b.z);
        const float len = glm::length(to - from);
        if (!(len > 1e-4f)) continue;  // a vertical step has no direction on the water
        const engine::Vec2 forward = (to - from) / len;
        const int steps = std::clamp(int(std::ceil(len / kPathStep)), 1, 4096);
        for (int k = 0; k < steps; ++k) out.push_back({from + (to - from) * (float(k) / float(steps)), forward});
        if (i + 2 == n) out.push_back({to, forward});
    }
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
    savedLevel_ = world().Service<Session>().savedLevel();
    environment_ = WaterController::EnvironmentForLevel(savedLevel_);
    // The props' templates are read now, with the scene: read at their first placement they
    // cost the level's second start frame about 1.4 M instructions. A scene loaded before
    // the first frame reads them outside every frame, and a reload finds them read already
    // (the content library keeps them), unless the level opens a new environment.
    if (const Set* set = sets.Find(environment_))
        for (const Prop& p : set->props) p.prop.get();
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
    for (const engine::Spline* spline : levelRoot.GetComponentsInChildren<engine::Spline>(true)) AddPathOf(*spline, path);
    if (path.empty()) return;

    std::vector<SceneryLayout::Rect> keepOut;
    const engine::Object* above = levelRoot.parent();
    CollectFootprints(levelRoot, above ? above->transform().localToWorld() : engine::Mat4(1.0f), keepOut);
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

/*
 * Builds still copies of each enabled mover's target at evenly spaced phases of its motion. The
 * target's drawable meshes are first gathered relative to the target, then repeated under one
 * ghost object per phase, so a single pose places the whole copy. Movers and targets are only
 * read; a further call adds further ghosts.
 */
#include "game/level/MoverPreview.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/level/Mover.h"

#include <vector>

namespace game {

namespace {

// A renderer's pose in its target's local space (scale as a ratio of the two lossy scales).
struct RelativePart {
    engine::MeshPtr mesh;
    engine::Shading shader = engine::Shading::lit;
    engine::Vec3 position{0.0f};
    engine::Quat rotation{1, 0, 0, 0};
    engine::Vec3 scale{1.0f};
};

// Divides per axis; a zero divisor gives 0 instead of an infinite or undefined scale.
engine::Vec3 Ratio(const engine::Vec3& a, const engine::Vec3& b) {
    auto div = [](float x, float y) { return y != 0.0f ? x / y : 0.0f; };
    return {div(a.x, b.x), div(a.y, b.y), div(a.z, b.z)};
}

std::vector<RelativePart> PartsOf(engine::Object& target) {
    std::vector<RelativePart> parts;
    const engine::Transform& t = target.transform();
    const engine::Quat inverse = glm::inverse(t.rotation());
    for (engine::MeshRenderer* r : target.GetComponentsInChildren<engine::MeshRenderer>()) {
        if (!r->visible || !r->enabled() || !r->DrawMesh()) continue;
        const engine::Transform& rt = r->transform();
        // The ghost's scale times this ratio gives back the part's own: a part at 6 under a target
        // at 2 stores 3, and 2 × 3 = 6.
        parts.push_back({r->DrawMesh(), r->shader, t.InverseTransformPoint(rt.position()), inverse * rt.rotation(),
                         Ratio(rt.lossyScale(), t.lossyScale())});
    }
    return parts;
}

}  // namespace

std::size_t MoverPreview::AddGhosts(engine::World& world) {
    std::size_t added = 0;
    engine::Object* root = nullptr;
    for (Mover* mover : world.FindAll<Mover>()) {
        engine::Object* target = mover->target.Get();
        if (!target || !mover->enabled()) continue;
        const std::vector<RelativePart> parts = PartsOf(*target);
        // Leaving before the root is made keeps a world with nothing to show free of an empty root
        // object.
        if (parts.empty()) continue;
        const Mover::Pose centre = mover->started()
                                       ? Mover::Pose{mover->centerPosition, mover->centerRotation}
                                       : Mover::Pose{target->transform().position(), target->transform().rotation()};
        if (!root) root = &world.CreateObject(kRootName);
        for (int i = 0; i < kPoses; ++i) {
            // Dividing by kPoses - 1 includes both ends: i = 3 gives 3 / 8 = 0.375, where a Linear
            // shape stands at 0.5. kPoses must stay above 1.
            const Mover::Pose pose = mover->PoseAround(centre, static_cast<float>(i) / (kPoses - 1));
            engine::Object& ghost = world.CreateObject(target->name() + " ghost " + std::to_string(i), root);
            // The world pose is set as a local one, which relies on the root staying at the
            // origin, unturned and unscaled.
            ghost.transform().SetLocalPose(pose.position, pose.rotation);
            ghost.transform().SetLocalScale(target->transform().lossyScale());
            for (const RelativePart& part : parts) {
                engine::Object& o = world.CreateObject("Mesh", &ghost);
                o.transform().SetLocalPose(part.position, part.rotation);
                o.transform().SetLocalScale(part.scale);
                auto& r = o.AddComponent<engine::MeshRenderer>();
                r.SetMesh(part.mesh);
                r.shader = part.shader;
                r.color = kColor;
                ++added;
            }
        }
    }
    return added;
}

}  // namespace game

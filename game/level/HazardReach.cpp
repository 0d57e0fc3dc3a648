// Sampling: the hurt box's pose relative to the object that moves it is fixed, so each sample
// poses that object (a mover's target by PoseAround, a rotater's object by its curve) and
// carries the box's eight corners through the chain; their bounds are the sample's.
#include "game/level/HazardReach.h"

#include "engine/physics/BoxCollider.h"
#include "engine/scene/Object.h"
#include "engine/spline/Spline.h"
#include "engine/scene/Transform.h"
#include "game/core/Hurtbox.h"
#include "game/level/HazardController.h"
#include "game/level/Mover.h"
#include "game/level/Rotater.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace game {

namespace {

engine::Mat4 Trs(const engine::Vec3& p, const engine::Quat& r, const engine::Vec3& s) {
    return glm::translate(engine::Mat4(1.0f), p) * glm::mat4_cast(r) * glm::scale(engine::Mat4(1.0f), s);
}

bool IsAtOrBelow(const engine::Object& o, const engine::Object& ancestor) {
    for (const engine::Object* p = &o; p; p = p->parent())
        if (p == &ancestor) return true;
    return false;
}

}  // namespace

Bounds3 HazardReach::BoundsOf(const engine::BoxCollider& box, const engine::Mat4& world) {
    const engine::Vec3 h = box.size * 0.5f;
    Bounds3 b{engine::Vec3(1e30f), engine::Vec3(-1e30f)};
    for (int i = 0; i < 8; ++i) {
        const engine::Vec3 corner = box.center + engine::Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        const engine::Vec3 w = engine::Vec3(world * engine::Vec4(corner, 1.0f));
        b.lo = glm::min(b.lo, w);
        b.hi = glm::max(b.hi, w);
    }
    return b;
}

std::vector<Bounds3> HazardReach::Of(HazardController& hazard) {
    std::vector<Bounds3> out;
    engine::Object& root = hazard.object();
    const std::vector<Mover*> movers = root.GetComponentsInChildren<Mover>(true);
    const std::vector<Rotater*> rotaters = root.GetComponentsInChildren<Rotater>(true);
    for (Hurtbox* hurt : root.GetComponentsInChildren<Hurtbox>(true)) {
        const engine::Object& o = hurt->object();
        const engine::BoxCollider* box = o.GetComponent<engine::BoxCollider>();
        if (!box) continue;
        const Mover* mover = nullptr;
        for (const Mover* m : movers)
            if (const engine::Object* t = m->target.Get(); t && IsAtOrBelow(o, *t)) mover = m;
        const Rotater* rotater = nullptr;
        for (const Rotater* r : rotaters)
            if (const engine::Object* t = r->objToRotate.Get(); t && IsAtOrBelow(o, *t)) rotater = r;
        // What does not change with the phase, taken once: the box's world matrix as it
        // stands, the chain from the moved object down to it, the rotater's local pose.
        const engine::Mat4 boxNow = o.transform().localToWorld();
        const engine::Mat4 belowTarget =
            mover ? glm::inverse(mover->target.Get()->transform().localToWorld()) * boxNow : engine::Mat4(1.0f);
        const engine::Object* turnedObject = rotater ? rotater->objToRotate.Get() : nullptr;
        engine::Mat4 boxToTurned(1.0f), turnedBelowParent(1.0f), turnedFromBox(1.0f);
        if (turnedObject) {
            const engine::Transform& t = turnedObject->transform();
            const engine::Mat4 local = Trs(t.localPosition(), t.localRotation(), t.localScale());
            // turnedNow = world · boxNow⁻¹ · turned; the turned object's parent frame is
            // turnedNow · local⁻¹; back down to the box: turned⁻¹ · boxNow.
            turnedFromBox = glm::inverse(boxNow) * t.localToWorld();
            turnedBelowParent = glm::inverse(local);
            boxToTurned = glm::inverse(t.localToWorld()) * boxNow;
        }
        for (int i = 0; i < kSamples; ++i) {
            const float phase = float(i) / float(kSamples - 1);
            engine::Mat4 world = boxNow;
            if (mover) {
                const engine::Object& target = *mover->target.Get();
                const Mover::Pose centre = mover->started() ? Mover::Pose{mover->centerPosition, mover->centerRotation}
                                                            : Mover::Pose{target.transform().position(), target.transform().rotation()};
                const Mover::Pose pose = mover->PoseAround(centre, phase);
                world = Trs(pose.position, pose.rotation, target.transform().lossyScale()) * belowTarget;
            }
            if (turnedObject) {
                // The rotater's object turns under its parent, wherever the mover put that parent.
                const engine::Transform& t = turnedObject->transform();
                const float angle = rotater->animationCurve.Evaluate(phase) * rotater->rotationAngle;
                const engine::Mat4 turnedAt = world * turnedFromBox * turnedBelowParent *
                                              Trs(t.localPosition(), engine::math::Euler(angle * rotater->localRotationAxis), t.localScale());
                world = turnedAt * boxToTurned;
            }
            out.push_back(BoundsOf(*box, world));
        }
    }
    return out;
}

double HazardReach::ClearDistanceBack(const engine::Spline& spline, double percent, const Bounds3& body,
                                      const std::vector<const std::vector<Bounds3>*>& reaches, double least) {
    const double room = percent * spline.Length();
    // Each reach's overall bounds first: most steps are far from most hazards.
    std::vector<Bounds3> hulls;
    hulls.reserve(reaches.size());
    for (const std::vector<Bounds3>* reach : reaches) {
        Bounds3 hull{engine::Vec3(1e30f), engine::Vec3(-1e30f)};
        for (const Bounds3& b : *reach) {
            hull.lo = glm::min(hull.lo, b.lo);
            hull.hi = glm::max(hull.hi, b.hi);
        }
        hulls.push_back(hull);
    }
    for (double d = least; d <= room + 1e-9; d += kStep) {
        const double at = spline.Travel(percent, d, engine::TravelDirection::Backward);
        const Bounds3 placed = Moved(body, spline.Evaluate(at).position);  // the table: a 0.1-unit step needs no more
        bool clear = true;
        for (std::size_t h = 0; clear && h < reaches.size(); ++h)
            clear = !hulls[h].Overlaps(placed) || !Touches(*reaches[h], placed);
        if (clear) return d;
    }
    return -1.0;
}

bool HazardReach::Touches(const std::vector<Bounds3>& reach, const Bounds3& box) {
    return std::any_of(reach.begin(), reach.end(), [&](const Bounds3& b) { return b.Overlaps(box); });
}

}  // namespace game

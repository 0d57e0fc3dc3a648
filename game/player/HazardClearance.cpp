/*
 * Checks a built level by box overlap and lists the conflicts as text; an empty list means that
 * none was found. The player's box is first measured relative to his root and enlarged, so that it
 * can be set down at any point of the path. Each hazard's reach is then tested against the bases'
 * colliders and against that box at the segment starts.
 */
#include "game/player/HazardClearance.h"

#include "engine/physics/BoxCollider.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "engine/spline/Spline.h"
#include "game/core/Hitbox.h"
#include "game/level/HazardController.h"
#include "game/level/HazardReach.h"
#include "game/player/PathCylinderController.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerFight.h"
#include "game/player/PlayerMuscleControllerBase.h"
#include "game/track/SegmentRegistry.h"

#include <algorithm>

namespace game {

namespace {

// The player's hit box relative to his root, grown to his largest size about the root.
Bounds3 LargestBody(engine::World& world) {
    Bounds3 body{{-0.3f, 0.2f, -0.3f}, {0.3f, 1.8f, 0.3f}};  // without a player: the template's box
    PlayerController* player = world.FindFirst<PlayerController>();
    const PlayerFight* fight = world.FindFirst<PlayerFight>();
    if (!player || !fight) return body;
    if (const Hitbox* box = fight->hitbox())
        if (const auto* collider = box->GetComponent<engine::BoxCollider>())
            body = HazardReach::Moved(HazardReach::BoundsOf(*collider, collider->transform().localToWorld()),
                                      -player->transform().position());
    // Starting at 1 keeps the box at least at its present size, whatever the muscle drivers allow.
    float grow = 1.0f;
    for (const PlayerMuscleControllerBase* m : player->GetComponentsInChildren<PlayerMuscleControllerBase>(true))
        grow = std::max(grow, m->maxTransformScale);
    // Scaling both corners also moves the box away from the root: at a growth of 1.5 the
    // template's heights 0.2 to 1.8 become 0.3 to 2.7, and its half-width 0.3 becomes 0.45.
    return {body.lo * grow, body.hi * grow};
}

}  // namespace

std::vector<std::string> HazardClearance::Problems(engine::World& world) {
    std::vector<std::string> problems;
    const Bounds3 body = LargestBody(world);
    const SegmentRegistry& segments = world.Service<SegmentRegistry>();
    for (HazardController* hazard : world.FindAll<HazardController>()) {
        const std::vector<Bounds3>& reach = hazard->Reach();
        const std::string name = hazard->object().name();
        for (PathCylinderController* base : world.FindAll<PathCylinderController>()) {
            const auto* collider = base->GetComponent<engine::BoxCollider>();
            // A base without a box collider has no space to compare and is passed over.
            if (!collider) continue;
            if (HazardReach::Touches(reach, HazardReach::BoundsOf(*collider, collider->transform().localToWorld())))
                problems.push_back(name + " reaches base " + base->object().name());
        }
        for (int i = 0; i < segments.segmentCount(); ++i) {
            const engine::Spline* spline = segments.GetSplineByIndex(i);
            if (!spline) continue;
            // The box is only shifted to the spline's first point, not turned to the path's
            // direction there.
            if (HazardReach::Touches(reach, HazardReach::Moved(body, spline->EvaluateExact(0.0).position)))
                problems.push_back(name + " reaches the start of segment " + std::to_string(i) +
                                   " (where a knock-back may leave the player)");
        }
    }
    return problems;
}

}  // namespace game

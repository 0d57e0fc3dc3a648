// Fsm: a character's animation driver. It writes the parameters of the engine Animator on
// its own object, alternates left and right punches, and turns the character into a ragdoll
// knocked away by an impulse.
//
// Parameter names are fixed: float "Speed Percentage" (0..1); triggers "punchR", "punchL",
// "getHit", "ko", "jump", "victory", "idleBoss", "finalPunch"; bools "slide", "mudWalk",
// "falling". Punches play on animator layer 1.
// The ragdoll bones are every rigid body on the Fsm's object and below it (collected when
// the Fsm is created, with the colliders on each bone's own object); knocking back makes
// them non-kinematic and pushes each of them, ResetAnimator makes them kinematic again.
// While the animator drives the body the bones sit out of physics (bodies and their
// colliders disabled, from creation on): a standing character costs the physics step
// nothing however its pose moves, and its bones cannot shove what it walks through. A
// knock-back puts them back in, at rest, before the impulse.
// Without an Animator on the object every parameter write does nothing.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <cstdint>
#include <vector>

namespace game {

class Fsm final : public engine::Component {
public:
    enum class PunchDir : int32_t { right = 0, left = 1, frontal = 2 };

    static constexpr const char* kSpeedPercentage = "Speed Percentage";

    engine::Handle<engine::Animator> animator;
    std::vector<engine::Handle<engine::RigidBody>> bonesRbs;
    PunchDir nextPunchDir = PunchDir::right;

    void OnCreate() override;

    // Whether the bones are in physics (from a knock-back until ResetAnimator).
    bool isRagdoll() const { return ragdoll_; }

    // "Speed Percentage" = speed clamped to 0..1.
    void SetSpeed(float speed);
    // Layer 1 at full weight, then "punchR" or "punchL" by nextPunchDir, which then flips
    // (frontal fires nothing and stays). Returns the side used.
    PunchDir Punch();
    void ResetPunch();
    void PlayerGetHitAnimation();
    void PlayerKOAnimation();
    void SetSlideAnimation(bool play);
    void SetMudWalkAnimation(bool play);
    void SetFallingAnimation(bool setActive);
    // Disables the animator and pushes every bone by
    // punchForce.x × side + punchForce.y × world up − punchForce.z × the character's forward,
    // where side is the character's right axis for `right`, minus it for `left`, zero for
    // `frontal`. "The character" is the object carrying this driver. A second knock-back
    // while the body already flies adds its impulse to the bones' motion.
    void ReceiveKnockback(PunchDir punchDir, const engine::Vec3& punchForce);
    void PlayJumpAnimation();
    void PlayVictoryAnimation();
    void PlayBossIdleAnimation();
    void FinalPunch();
    // Animator enabled again, every bone kinematic again (and out of physics); the pose
    // driver stands the body up on its next step.
    void ResetAnimator();

    static void Describe(engine::TypeBuilder<Fsm>& t) { t.Field("nextPunchDir", &Fsm::nextPunchDir); }

private:
    void Trigger(const char* name);
    void SetBool(const char* name, bool value);
    // Puts the bones' bodies and colliders in (true) or out of physics.
    void SetBonesInPhysics(bool inPhysics);

    std::vector<engine::Handle<engine::Collider>> boneColliders_;  // on the bones' own objects
    bool ragdoll_ = false;
};

}  // namespace game

FF_ENUM_NAMES(game::Fsm::PunchDir, {game::Fsm::PunchDir::right, "right"}, {game::Fsm::PunchDir::left, "left"},
              {game::Fsm::PunchDir::frontal, "frontal"});

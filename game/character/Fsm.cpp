/*
 * Translates game actions into Animator parameters and switches the body between animation and
 * ragdoll. PoseDriver reads those parameters and also watches whether the Animator is enabled, so
 * disabling it here hands the joints to physics and enabling it gives them back. The flag ragdoll_
 * separates the first knock-back of a flight from later ones.
 */
#include "game/character/Fsm.h"

#include "engine/scene/Object.h"

namespace game {

void Fsm::OnCreate() {
    animator = GetComponent<engine::Animator>();
    // Emptied first, so that running this again does not list a bone twice.
    bonesRbs.clear();
    boneColliders_.clear();
    for (engine::RigidBody* body : GetComponentsInChildren<engine::RigidBody>()) {
        bonesRbs.emplace_back(body);
        std::vector<engine::Collider*> colliders;
        body->object().GetComponents(colliders);
        for (engine::Collider* c : colliders) boneColliders_.emplace_back(c);
    }
    SetBonesInPhysics(false);
}

void Fsm::SetBonesInPhysics(bool inPhysics) {
    for (auto& handle : boneColliders_)
        if (engine::Collider* c = handle.Get()) c->SetEnabled(inPhysics);
    for (auto& handle : bonesRbs)
        if (engine::RigidBody* body = handle.Get()) body->SetEnabled(inPhysics);
}

void Fsm::Trigger(const char* name) {
    if (engine::Animator* a = animator.Get()) a->SetTrigger(name);
}

void Fsm::SetBool(const char* name, bool value) {
    if (engine::Animator* a = animator.Get()) a->SetBool(name, value);
}

void Fsm::SetSpeed(float speed) {
    if (engine::Animator* a = animator.Get()) a->SetFloat(kSpeedPercentage, engine::math::Clamp01(speed));
}

Fsm::PunchDir Fsm::Punch() {
    // PoseDriver multiplies the punch by this layer's weight, so at weight 0 the trigger would
    // show nothing.
    if (engine::Animator* a = animator.Get()) a->SetLayerWeight(1, 1.0f);
    // Remembered before the flip: starting from `right`, successive calls return right, left,
    // right.
    PunchDir used = nextPunchDir;
    switch (used) {
        case PunchDir::right:
            Trigger("punchR");
            nextPunchDir = PunchDir::left;
            break;
        case PunchDir::left:
            Trigger("punchL");
            nextPunchDir = PunchDir::right;
            break;
        case PunchDir::frontal:
            break;
    }
    return used;
}

void Fsm::ResetPunch() {
    // A punch still in progress disappears at PoseDriver's next step, because its blend weight
    // becomes 0.
    if (engine::Animator* a = animator.Get()) a->SetLayerWeight(1, 0.0f);
}

void Fsm::PlayerGetHitAnimation() {
    SetSpeed(0.0f);
    Trigger("getHit");
}

void Fsm::PlayerKOAnimation() {
    SetSpeed(0.0f);
    // Clears the looping states, so none of them stays on beneath the knock-out.
    SetSlideAnimation(false);
    SetMudWalkAnimation(false);
    SetFallingAnimation(false);
    Trigger("ko");
}

void Fsm::SetSlideAnimation(bool play) {
    // The speed drops to 0 when a slide ends too, so running resumes only once SetSpeed is called
    // again.
    SetSpeed(0.0f);
    SetBool("slide", play);
}

void Fsm::SetMudWalkAnimation(bool play) { SetBool("mudWalk", play); }

void Fsm::SetFallingAnimation(bool setActive) { SetBool("falling", setActive); }

void Fsm::ReceiveKnockback(PunchDir punchDir, const engine::Vec3& punchForce) {
    if (engine::Animator* a = animator.Get()) a->SetEnabled(false);
    const engine::Transform& t = transform();
    engine::Vec3 side = t.right();
    if (punchDir == PunchDir::left) side = -side;
    else if (punchDir == PunchDir::frontal) side = engine::Vec3(0.0f);
    // For a character facing +z with right at +x, punch `left` with force (2, 3, 4) gives side
    // (-1, 0, 0) and impulse (-2, 3, -4).
    engine::Vec3 impulse = punchForce.x * side + punchForce.y * engine::math::kUp - punchForce.z * t.forward();
    // Read before the flag changes, because the loop below still needs to know whether this is the
    // first hit.
    const bool joining = !ragdoll_;
    if (joining) {
        ragdoll_ = true;
        SetBonesInPhysics(true);
    }
    for (auto& handle : bonesRbs) {
        if (engine::RigidBody* body = handle.Get()) {
            body->isKinematic = false;
            if (joining) {
                // The motion of an earlier flight is not carried over.
                body->SetVelocity(engine::Vec3(0.0f));
                body->SetAngularVelocity(engine::Vec3(0.0f));
            }
            body->AddImpulse(impulse);
        }
    }
}

void Fsm::PlayJumpAnimation() { Trigger("jump"); }
void Fsm::PlayVictoryAnimation() { Trigger("victory"); }
void Fsm::PlayBossIdleAnimation() { Trigger("idleBoss"); }
void Fsm::FinalPunch() { Trigger("finalPunch"); }

void Fsm::ResetAnimator() {
    // PoseDriver notices the change from disabled to enabled and starts from a fresh state.
    if (engine::Animator* a = animator.Get()) a->SetEnabled(true);
    for (auto& handle : bonesRbs)
        if (engine::RigidBody* body = handle.Get()) body->isKinematic = true;
    ragdoll_ = false;
    SetBonesInPhysics(false);
}

}  // namespace game

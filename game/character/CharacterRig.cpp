/*
 * Connects the joints of a BodyPose to authored scene objects and writes poses into their
 * transforms. The rest pose is recorded at creation, or by the first Apply() if none has been
 * taken yet. Apply() composes each joint from that stored rest rather than from its current
 * transform, so nothing accumulates from frame to frame. The rotation computed last is kept beside
 * each rest entry and reused while the angles stay the same.
 */
#include "game/character/CharacterRig.h"

#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

#include <cstring>

namespace game {

void CharacterRig::Describe(engine::TypeBuilder<CharacterRig>& t) {
    t.Field("hips", &CharacterRig::hips)
        .Field("spine", &CharacterRig::spine)
        .Field("head", &CharacterRig::head)
        .Field("shoulderL", &CharacterRig::shoulderL)
        .Field("shoulderR", &CharacterRig::shoulderR)
        .Field("elbowL", &CharacterRig::elbowL)
        .Field("elbowR", &CharacterRig::elbowR)
        .Field("legL", &CharacterRig::legL)
        .Field("legR", &CharacterRig::legR)
        .Field("kneeL", &CharacterRig::kneeL)
        .Field("kneeR", &CharacterRig::kneeR);
}

void CharacterRig::OnCreate() { CaptureRestPose(); }

const engine::ObjectHandle& CharacterRig::Ref(BodyPose::Joint joint) const {
    switch (joint) {
        case BodyPose::hips: return hips;
        case BodyPose::spine: return spine;
        case BodyPose::head: return head;
        case BodyPose::shoulderL: return shoulderL;
        case BodyPose::shoulderR: return shoulderR;
        case BodyPose::elbowL: return elbowL;
        case BodyPose::elbowR: return elbowR;
        case BodyPose::legL: return legL;
        case BodyPose::legR: return legR;
        case BodyPose::kneeL: return kneeL;
        case BodyPose::kneeR: return kneeR;
        case BodyPose::kJointCount: break;
    }
    // The function returns a reference, so the fallback has to outlive the call. Joint() turns
    // this empty handle into null.
    static const engine::ObjectHandle none;
    return none;
}

engine::Transform* CharacterRig::Joint(BodyPose::Joint joint) const {
    engine::Object* o = Ref(joint).Get();
    return o ? &o->transform() : nullptr;
}

void CharacterRig::CaptureRestPose() {
    for (std::size_t i = 0; i < BodyPose::kJointCount; ++i) {
        // Clears the cached rotation as well: after a new capture, Apply() must not reuse one
        // built on the old rest.
        if (engine::Transform* t = Joint(static_cast<BodyPose::Joint>(i)))
            rest_[i] = {t->localPosition(), t->localRotation(), {}, {1, 0, 0, 0}, false};
    }
    hipsHeight_ = 1.0f;
    if (engine::Transform* h = Joint(BodyPose::hips)) {
        // Measured in the rig object's local space, so scaling the whole character does not change
        // it. A height of 0.0001 or less leaves 1, which keeps offsets scaled by it from vanishing
        // or changing sign.
        float y = transform().InverseTransformPoint(h->position()).y;
        if (y > 1e-4f) hipsHeight_ = y;
    }
    captured_ = true;
}

void CharacterRig::Apply(const BodyPose& pose) {
    if (!captured_) CaptureRestPose();
    for (std::size_t i = 0; i < BodyPose::kJointCount; ++i) {
        engine::Transform* t = Joint(static_cast<BodyPose::Joint>(i));
        if (!t) continue;
        Rest& r = rest_[i];
        const engine::Vec3& e = pose.euler[i];
        // Bitwise, so that the rotation is the one the angles give, signed zeros included.
        if (!r.hasLast || std::memcmp(&e, &r.lastEuler, sizeof e) != 0) {
            r.lastEuler = e;
            // Rest comes first in the product, so the pose angles turn the joint about its rest
            // axes, not its parent's.
            r.lastRotation = r.rotation * engine::math::Euler(e);
            r.hasLast = true;
        }
        const engine::Quat& q = r.lastRotation;
        // Positions are written too: a joint that physics carried off comes back to its place.
        t->SetLocalPose(i == BodyPose::hips ? r.position + pose.hipsOffset : r.position, q);
    }
}

}  // namespace game

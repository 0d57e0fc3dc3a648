// CharacterRig: the joints of a character built from primitive parts, and their rest pose.
//
// A character's body is a tree of plain objects: joint objects (hips, spine, head, the
// shoulders, elbows, thighs and knees) that carry the visible parts (boxes, spheres, capsules
// with mesh renderers) as children. The rig names the joints through authored references and
// remembers each joint's local position and rotation as authored (the rest pose) when it is
// created. Apply() then sets every joint to its rest pose turned by a BodyPose; it writes
// local rotations (and the hips' local position) only, never scales, so muscle drivers can
// scale parts and the torso at the same time. A joint left unauthored is simply not posed.
//
// Ragdolls: physics moves the joints while the animator is off; the next Apply() puts every
// joint back on its rest pose plus the pose, which is how a respawned character stands up.
//
// Authored fields: hips, spine, head, shoulderL, shoulderR, elbowL, elbowR, legL, legR,
// kneeL, kneeR (object paths, relative to the rig's object).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/character/BodyPose.h"

#include <array>

namespace engine {
class Transform;
}

namespace game {

class CharacterRig : public engine::Component {
public:
    engine::ObjectHandle hips, spine, head, shoulderL, shoulderR, elbowL, elbowR, legL, legR, kneeL, kneeR;

    static void Describe(engine::TypeBuilder<CharacterRig>& t);

    void OnCreate() override;

    // Records the joints' current local poses as the rest pose (done at creation).
    void CaptureRestPose();
    // Sets every present joint to rest × pose.
    void Apply(const BodyPose& pose);

    // The joint's transform, null when it is not authored or was destroyed.
    engine::Transform* Joint(BodyPose::Joint joint) const;
    // Height of the hips above the rig's origin in the rig object's own units at rest (the
    // leg length); 1 when there are no hips. Pose offsets scale with it.
    float hipsHeight() const { return hipsHeight_; }
    bool hasRestPose() const { return captured_; }

private:
    struct Rest {
        engine::Vec3 position{0.0f};
        engine::Quat rotation{1, 0, 0, 0};
        // The last pose angles applied and the rotation they gave (rest × Euler): most
        // frames repeat some joints' angles (an idle stance keeps its legs), which then skip
        // the trigonometry.
        engine::Vec3 lastEuler{0.0f};
        engine::Quat lastRotation{1, 0, 0, 0};
        bool hasLast = false;
    };
    const engine::ObjectHandle& Ref(BodyPose::Joint joint) const;

    std::array<Rest, BodyPose::kJointCount> rest_{};
    float hipsHeight_ = 1.0f;
    bool captured_ = false;
};

}  // namespace game

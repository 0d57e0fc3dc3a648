// Joints: Bullet constraints that come and go with the bodies they hold.
//
// After the bodies' sync, when a body or joint came, went or changed kind since the last
// look, every joint is checked: it should act when both its bodies are in the Bullet world
// and at least one is dynamic. A constraint is built from the joint's frame as it is now on
// its own body and as it was at rest on the connected one (so the limits are measured from
// the rest pose, whatever pose the bones are in when they turn dynamic), each carried into
// its Bullet body's frame (which sits at the body's single member's centre, see
// PhysicsRecords.h). Bullet measures a cone-twist about the frame's x axis and a hinge about
// its z axis; Joint::AxisFrame turns those onto the authored axis. Jointed bodies are left
// to collide (Bullet's linked-body filter is not used: collision groups decide).
#include "engine/physics/BulletMath.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Object.h"

#include <algorithm>
#include <typeinfo>

namespace engine {

using detail::BodyRecord;
using detail::JointRecord;
using detail::ToBt;

namespace {

float Radians(float degrees) { return glm::radians(degrees); }

// Solver iterations for a joint's rows (Bullet's default for everything is 10). Four hold a
// ragdoll's limbs together visibly as well, for well under half the solver's work; contacts
// keep the world's ten.
constexpr int kJointIterations = 4;

}  // namespace

BodyRecord* PhysicsWorld::Impl::OwnBody(const Joint& j) {
    for (auto& comp : j.object().components())
        if (Component& component = *comp; typeid(component) == typeid(RigidBody) && !component.destroyed())
            return static_cast<RigidBody&>(component).record_;
    return nullptr;
}

void PhysicsWorld::Impl::SyncJoints() {
    if (!jointsDirty_) return;
    jointsDirty_ = false;
    for (auto& record : joints_) {
        JointRecord& j = *record;
        Joint& joint = *j.component;
        BodyRecord* b = OwnBody(joint);
        RigidBody* other = joint.connected_.Get();
        BodyRecord* a = other && !other->destroyed() ? other->record_ : nullptr;
        const bool act = a && b && a != b && a->inWorld && b->inWorld && a->body && b->body &&
                         !(a->kinematic && b->kinematic);
        if (j.constraint && (!act || j.a != a || j.b != b)) UnbuildJoint(j);
        if (act && !j.constraint) BuildJoint(j, *a, *b);
    }
}

void PhysicsWorld::Impl::BuildJoint(JointRecord& j, BodyRecord& a, BodyRecord& b) {
    const Joint& joint = *j.component;
    const Transform& self = joint.transform();
    const Transform& other = a.component->transform();
    const btTransform frameB = b.body->getWorldTransform().inverse() *
                               ToBt(self.TransformPoint(joint.anchor), self.rotation() * joint.AxisFrame());
    const Vec3 restPivot = Vec3(joint.restMatrix_ * glm::vec4(joint.anchor, 1.0f));
    const btTransform frameA = a.body->getWorldTransform().inverse() *
                               ToBt(other.TransformPoint(restPivot), other.rotation() * joint.restRotation_ * joint.AxisFrame());
    if (joint.kind == JointKind::hinge) {
        auto hinge = std::make_unique<btHingeConstraint>(*a.body, *b.body, frameA, frameB, true);
        hinge->setLimit(Radians(joint.minAngle), Radians(joint.maxAngle));
        j.constraint = std::move(hinge);
    } else {
        auto cone = std::make_unique<btConeTwistConstraint>(*a.body, *b.body, frameA, frameB);
        cone->setLimit(Radians(joint.swingLimit), Radians(joint.swingLimit), Radians(joint.twistLimit));
        j.constraint = std::move(cone);
    }
    j.constraint->setOverrideNumSolverIterations(kJointIterations);
    dynamics_.addConstraint(j.constraint.get(), false);
    j.a = &a;
    j.b = &b;
    a.joints.push_back(&j);
    b.joints.push_back(&j);
}

void PhysicsWorld::Impl::UnbuildJoint(JointRecord& j) {
    if (!j.constraint) return;
    dynamics_.removeConstraint(j.constraint.get());
    j.constraint.reset();
    for (BodyRecord* body : {j.a, j.b}) {
        auto& list = body->joints;
        list.erase(std::remove(list.begin(), list.end(), &j), list.end());
    }
    j.a = j.b = nullptr;
    jointsDirty_ = true;
}

void PhysicsWorld::Impl::UnbuildJointsOf(BodyRecord& b) {
    while (!b.joints.empty()) UnbuildJoint(*b.joints.back());
}

}  // namespace engine

// Small fixtures shared by the physics tests: a world stepped one frame at a time, a
// component that records the trigger reports its object receives, and one that gives its
// object local bounds (as a mesh renderer does).
#pragma once

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/scene/LocalBoundsProvider.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace physicstest {

using namespace engine;

// Records "+other" for a begin and "-other" for an end, with the other collider's object name.
struct ContactLog : Component {
    std::vector<std::string> events;
    std::function<void(Collider&, bool begin)> onReport;  // runs after recording
    void OnTriggerBegin(Collider& other) override {
        events.push_back("+" + other.object().name());
        if (onReport) onReport(other, true);
    }
    void OnTriggerEnd(Collider& other) override {
        events.push_back("-" + other.object().name());
        if (onReport) onReport(other, false);
    }
};

// Local bounds as set; none by default.
struct FixedBounds : Component, LocalBoundsProvider {
    std::optional<LocalBox> box;
    std::optional<LocalBox> LocalBounds() override { return box; }
};

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;
    World world;

    PhysicsWorld& physics() { return world.Service<PhysicsWorld>(); }
    void Frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) RunFrame(world, dt);
    }
    Object& Make(const std::string& name, const Vec3& position, Object* parent = nullptr) {
        Object& o = world.CreateObject(name, parent);
        o.transform().SetLocalPosition(position);
        return o;
    }
    BoxCollider& Box(Object& o, const Vec3& size, bool trigger = false) {
        auto& b = o.AddComponent<BoxCollider>();
        b.size = size;
        b.isTrigger = trigger;
        return b;
    }
    RigidBody& Body(Object& o, bool kinematic, bool gravity = true) {
        auto& rb = o.AddComponent<RigidBody>();
        rb.isKinematic = kinematic;
        rb.useGravity = gravity;
        return rb;
    }
    ContactLog& Log(Object& o) { return o.AddComponent<ContactLog>(); }
};

}  // namespace physicstest

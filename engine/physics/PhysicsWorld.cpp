#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/BulletMath.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/RigidBody.h"

#include <algorithm>

namespace engine {

using detail::ToBt;

// ---- Impl: set-up, registration, settings ----

namespace {

// Bullet's pools of contact manifolds and narrowphase algorithms, sized to the game rather
// than to Bullet's default of 4096 each (about 4.4 MB, written through when a world is made).
// A collapse of the game's largest segment peaks at about 20 of each; a full pool is not an
// error, Bullet then takes further ones from the heap.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

}  // namespace

PhysicsWorld::Impl::Impl(PhysicsWorld& owner)
    : owner_(owner), config_(PoolSizes()), dispatcher_(&config_), dynamics_(&dispatcher_, &broadphase_, &solver_, &config_) {
    broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
    // A moving proxy's broadphase volume reaches half its size further in the direction it
    // moves, so a body that keeps moving (a falling ragdoll, the running player's hit box) is
    // not taken out of the tree and put back at every step. Only which candidate pairs exist
    // changes: trigger contacts are still decided by exact tests, solid ones by the
    // narrowphase.
    broadphase_.setVelocityPrediction(1.0f);
    dynamics_.setForceUpdateAllAabbs(false);
    dynamics_.setGravity(ToBt(owner.gravity_));
}

PhysicsWorld::Impl::~Impl() {
    // Bullet's world must not outlive-reference objects we free: take everything out first.
    for (auto& j : joints_) {
        if (j->constraint) dynamics_.removeConstraint(j->constraint.get());
        j->component->record_ = nullptr;
    }
    for (auto& c : colliders_)
        if (c->object) dynamics_.removeCollisionObject(c->object.get());
    for (auto& b : bodies_)
        if (b->inWorld) dynamics_.removeRigidBody(b->body.get());
    for (auto& c : colliders_) c->component->record_ = nullptr;
    for (auto& b : bodies_) b->component->record_ = nullptr;
}

void PhysicsWorld::Impl::Add(Collider& c) {
    if (c.record_) return;
    auto r = std::make_unique<ColliderRecord>();
    r->component = &c;
    r->transform = &c.transform();
    r->id = nextId_++;
    r->index = colliders_.size();
    c.record_ = r.get();
    byId_[r->id] = r.get();
    colliders_.push_back(std::move(r));
}

void PhysicsWorld::Impl::Remove(Collider& c) {
    ColliderRecord* r = c.record_;
    if (!r) return;
    Unplace(*r);
    contacts_.RemoveCollider(r->id);
    byId_.erase(r->id);
    c.record_ = nullptr;
    SwapRemove(colliders_, r->index);
}

void PhysicsWorld::Impl::Add(RigidBody& b) {
    if (b.record_) return;
    auto r = std::make_unique<BodyRecord>();
    r->component = &b;
    r->transform = &b.transform();
    r->index = bodies_.size();
    r->kinematic = b.isKinematic;
    b.record_ = r.get();
    bodies_.push_back(std::move(r));
    associationsDirty_ = true;
    jointsDirty_ = true;
}

void PhysicsWorld::Impl::Remove(RigidBody& b) {
    BodyRecord* r = b.record_;
    if (!r) return;
    UnbuildJointsOf(*r);
    auto attached = r->members;
    attached.insert(attached.end(), r->followers.begin(), r->followers.end());
    for (ColliderRecord* c : attached) Unplace(*c);
    if (r->inWorld) dynamics_.removeRigidBody(r->body.get());
    associationsDirty_ = true;
    orderDirty_ = true;
    b.record_ = nullptr;
    SwapRemove(bodies_, r->index);
}

void PhysicsWorld::Impl::Add(Joint& j) {
    if (j.record_) return;
    auto r = std::make_unique<JointRecord>();
    r->component = &j;
    r->index = joints_.size();
    j.record_ = r.get();
    joints_.push_back(std::move(r));
    jointsDirty_ = true;
}

void PhysicsWorld::Impl::Remove(Joint& j) {
    JointRecord* r = j.record_;
    if (!r) return;
    UnbuildJoint(*r);
    j.record_ = nullptr;
    SwapRemove(joints_, r->index);
}

void PhysicsWorld::Impl::Step(float dt) {
    ++step_;
    SyncColliders();
    SyncBodies();
    SyncJoints();
    if (dropRefusedPairs_) {
        dropRefusedPairs_ = false;
        detail::DropRefusedPairs(*broadphase_.getOverlappingPairCache(), &dispatcher_, filter_);
    }
    dynamics_.Compact();
    dynamics_.stepSimulation(dt, 0, dt);
    WriteBack();
    CollectContacts();
}

void PhysicsWorld::Impl::SetGravity(const Vec3& g) {
    dynamics_.setGravity(ToBt(g));
    for (auto& b : bodies_)
        if (b->inWorld && !b->kinematic && b->useGravity) b->body->setGravity(ToBt(g));
}

bool PhysicsWorld::Impl::InContact(const Collider& a, const Collider& b) const {
    if (!a.record_ || !b.record_) return false;
    return contacts_.Contains(a.record_->id, b.record_->id);
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnPhase(FramePhase phase) {
    if (phase == FramePhase::Physics) Advance(world_.time().deltaTime);
}

int PhysicsWorld::Advance(float scaledDelta) {
    if (scaledDelta > 0.0f) accumulator_ += scaledDelta;
    // A little slack so that frames of exactly one step (in float) never fall short.
    const double due = double(fixedStep_) * (1.0 - 1e-4);
    int n = 0;
    while (accumulator_ >= due && n < maxSteps_) {
        Step();
        accumulator_ = std::max(0.0, accumulator_ - fixedStep_);
        ++n;
    }
    if (accumulator_ >= due) accumulator_ = 0.0;  // over the cap: drop the backlog
    return n;
}

void PhysicsWorld::Step() {
    impl_->Step(fixedStep_);
    ++steps_;
    impl_->Deliver();
}

void PhysicsWorld::SetFixedStep(float seconds) { fixedStep_ = std::max(seconds, 1e-4f); }

void PhysicsWorld::SetGravity(const Vec3& g) {
    gravity_ = g;
    impl_->SetGravity(g);
}

bool PhysicsWorld::InContact(const Collider& a, const Collider& b) const { return impl_->InContact(a, b); }
std::size_t PhysicsWorld::contactCount() const { return impl_->contactCount(); }
std::size_t PhysicsWorld::colliderCount() const { return impl_->colliderCount(); }
std::size_t PhysicsWorld::bodyCount() const { return impl_->bodyCount(); }
std::size_t PhysicsWorld::jointCount() const { return impl_->jointCount(); }

void PhysicsWorld::Add(Collider& c) { impl_->Add(c); }
void PhysicsWorld::Remove(Collider& c) { impl_->Remove(c); }
void PhysicsWorld::Add(RigidBody& b) { impl_->Add(b); }
void PhysicsWorld::Remove(RigidBody& b) { impl_->Remove(b); }
void PhysicsWorld::Add(Joint& j) { impl_->Add(j); }
void PhysicsWorld::Remove(Joint& j) { impl_->Remove(j); }

}  // namespace engine

// Contacts: after the write-back, the broadphase's pairs decide the trigger contacts.
//
// A pair of Bullet objects stands for pairs of colliders (a body for its members). Pairs with
// neither a trigger nor, among the colliders, a body are skipped, as are pairs within one
// body. The rest are confirmed by the exact test on world shapes (WorldShape.h), refreshed
// at most once per pass and only when the transform chain's versions changed; a pair neither
// of whose colliders changed keeps the last pass's answer. The contact set's diff
// (TriggerContactSet.h) turns into reports, ends before begins, each in pair order; Deliver()
// hands them to the components after the step, skipping any whose colliders have left
// physics meanwhile. The same pass marks kinematic bodies near a dynamic one (see Settle).
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Object.h"

namespace engine {

using detail::BodyRecord;
using detail::ColliderRecord;
using detail::kDynamic;
using detail::kKinematic;
using detail::kTriggers;
using detail::Pose;
using detail::ReadPose;
using detail::Record;
using detail::RecordOf;
using detail::Scale;

// Brings the collider's world shape up to date, once per contact pass.
void PhysicsWorld::Impl::Refresh(ColliderRecord& r) {
    if (r.seenPass == pass_) return;
    r.seenPass = pass_;
    const Transform& t = r.component->transform();
    uint64_t pose = t.worldVersion();
    if (!r.worldValid || pose != r.worldPose) {
        Pose p = ReadPose(t);
        r.world = MakeWorldShape(Scale(r.desc, p.scale), p);
        r.worldPose = pose;
        r.worldValid = true;
        r.changedPass = pass_;
    }
}

namespace {

// The colliders a broadphase object stands for: a body's members, or the collider itself.
template <class F> void ForEachCollider(const Record* rec, F&& f) {
    if (rec->isBody) {
        for (ColliderRecord* m : static_cast<const BodyRecord*>(rec)->members) f(*m);
    } else {
        f(*const_cast<ColliderRecord*>(static_cast<const ColliderRecord*>(rec)));
    }
}

}  // namespace

void PhysicsWorld::Impl::CollectContacts() {
    ++pass_;
    contacts_.BeginPass();
    btBroadphasePairArray& pairs = broadphase_.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        const btBroadphasePair& pair = pairs[i];
        const int groups = pair.m_pProxy0->m_collisionFilterGroup | pair.m_pProxy1->m_collisionFilterGroup;
        if (groups == (kDynamic | kKinematic)) {
            const btBroadphaseProxy* k = pair.m_pProxy0->m_collisionFilterGroup == kKinematic ? pair.m_pProxy0 : pair.m_pProxy1;
            const_cast<Record*>(RecordOf(k))->nearDynamicPass = pass_;
            continue;
        }
        if (!(groups & kTriggers)) continue;
        const Record* r0 = RecordOf(pair.m_pProxy0);
        const Record* r1 = RecordOf(pair.m_pProxy1);
        ForEachCollider(r0, [&](ColliderRecord& a) {
            ForEachCollider(r1, [&](ColliderRecord& b) {
                if (!a.desc.isTrigger && !b.desc.isTrigger) return;
                if (!a.body && !b.body) return;
                if (a.body == b.body) return;
                Refresh(a);
                Refresh(b);
                // A pair the broadphase already had, neither side of which changed, was
                // decided in the last pass: a new pair only comes with a change.
                bool overlap = a.changedPass != pass_ && b.changedPass != pass_ ? contacts_.Contains(a.id, b.id)
                                                                                : Overlaps(a.world, b.world);
                if (overlap) contacts_.Add(a.id, b.id);
            });
        });
    }
    contacts_.Finish();
    for (TriggerContactSet::Key k : contacts_.ended()) AddReport(k, false);
    for (TriggerContactSet::Key k : contacts_.begun()) AddReport(k, true);
}

void PhysicsWorld::Impl::AddReport(TriggerContactSet::Key key, bool begin) {
    auto ia = byId_.find(TriggerContactSet::Low(key)), ib = byId_.find(TriggerContactSet::High(key));
    if (ia == byId_.end() || ib == byId_.end()) return;
    ColliderRecord &a = *ia->second, &b = *ib->second;
    Report r{begin, a.id, b.id, Handle<Collider>(a.component), Handle<Collider>(b.component), {}, {}};
    auto bodyObject = [](const ColliderRecord& c) -> ObjectHandle {
        if (!c.body || &c.body->component->object() == &c.component->object()) return {};
        return ObjectHandle(c.body->component->object());
    };
    r.bodyObjectA = bodyObject(a);
    r.bodyObjectB = bodyObject(b);
    reports_.push_back(std::move(r));
}

bool PhysicsWorld::Impl::Alive(const Handle<Collider>& h, uint32_t id) {
    Collider* c = h.Get();
    return c && c->record_ && c->record_->id == id;
}

void PhysicsWorld::Impl::DeliverSide(const Report& r, bool sideA) {
    const Handle<Collider>& self = sideA ? r.a : r.b;
    const Handle<Collider>& other = sideA ? r.b : r.a;
    auto alive = [&] { return Alive(r.a, r.idA) && Alive(r.b, r.idB); };
    auto notify = [&](Object& o) {
        for (std::size_t i = 0; i < o.components().size(); ++i) {
            if (!alive()) return;
            Component* c = o.components()[i].get();
            if (c->destroyed() || !c->isActiveAndEnabled()) continue;
            if (r.begin) c->OnTriggerBegin(*other.Get());
            else c->OnTriggerEnd(*other.Get());
        }
    };
    if (!alive()) return;
    notify(self.Get()->object());
    const ObjectHandle& bodyObject = sideA ? r.bodyObjectA : r.bodyObjectB;
    if (Object* o = bodyObject.Get(); o && alive()) notify(*o);
}

void PhysicsWorld::Impl::Deliver() {
    auto reports = std::move(reports_);
    reports_.clear();
    for (const Report& r : reports) {
        DeliverSide(r, true);
        DeliverSide(r, false);
    }
}

}  // namespace engine

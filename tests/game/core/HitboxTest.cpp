/*
 * Checks how a contact travels from a hit box, through the hurt box on the touched object, to the
 * responder found on that object or above it. The first group calls ContactBegan and ContactEnded
 * directly, which isolates type matching, one-shot behaviour and the search for a responder. The
 * second group builds colliders and runs frames, so that the physics makes the same calls. A
 * Responder component records each call as text, and the tests compare that log in order.
 */
#include "game/core/Hitbox.h"
#include "game/core/Hurtbox.h"
#include "game/core/IHurtboxResponder.h"

#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game::Hitbox;
using game::Hurtbox;
using Type = game::Hitbox::HitboxType;

namespace {

// A level object's controller that records what reaches it.
struct Responder : engine::Component, game::IHurtboxResponder {
    std::vector<std::string> log;
    // Starts true, so false can come from nothing but a hit delivered while the hurt box's object
    // was inactive.
    bool hurtboxActiveOnHit = true;
    void GetHitBy(Hitbox& hitbox, Hurtbox& hurtbox) override {
        // Read during the call, because the test can look at the object only after the contact has
        // been handled.
        hurtboxActiveOnHit = hurtbox.object().activeSelf();
        log.push_back("hit " + hurtbox.object().name() + " by " + hitbox.object().name());
    }
    void TriggerExitBy(Hitbox& hitbox, Hurtbox& hurtbox) override {
        log.push_back("exit " + hurtbox.object().name() + " by " + hitbox.object().name());
    }
};

class HitboxTest : public ::testing::Test {
protected:
    Hitbox& MakeHitbox(const char* name, Type type) {
        auto& h = world.CreateObject(name).AddComponent<Hitbox>();
        h.hitboxType = type;
        return h;
    }
    // A hurt box with its fields authored before it is created, as content loading does.
    Hurtbox& MakeHurtbox(engine::Object& o, Type accepts, bool oneShot = false) {
        // Fields set between the two load calls are in place when the component is created. Tests
        // that expect a responder add it before calling this, so it is there to be found.
        world.BeginLoad();
        auto& hb = o.AddComponent<Hurtbox>();
        hb.hitboxToInteract = accepts;
        hb.disableAfterHit = oneShot;
        world.EndLoad();
        return hb;
    }
    engine::World world;
};

TEST_F(HitboxTest, AnAcceptedContactReachesTheResponderAndItsEndToo) {
    Hitbox& player = MakeHitbox("Player", Type::small);
    engine::Object& gate = world.CreateObject("Gate");
    auto& r = gate.AddComponent<Responder>();
    Hurtbox& hb = MakeHurtbox(gate, Type::small);
    EXPECT_EQ(hb.responder(), &r);
    player.ContactBegan(gate);
    player.ContactEnded(gate);
    EXPECT_EQ(r.log, (std::vector<std::string>{"hit Gate by Player", "exit Gate by Player"}));
}

// The type is checked when a contact begins but not when it ends, so a responder must cope with an
// exit for which it saw no hit.
TEST_F(HitboxTest, AHitboxOfTheOtherTypeIsIgnoredButItsExitIsStillForwarded) {
    Hitbox& big = MakeHitbox("Big", Type::large);
    engine::Object& gem = world.CreateObject("Gem");
    auto& r = gem.AddComponent<Responder>();
    MakeHurtbox(gem, Type::small);
    big.ContactBegan(gem);
    big.ContactEnded(gem);
    EXPECT_EQ(r.log, std::vector<std::string>{"exit Gem by Big"});
}

TEST_F(HitboxTest, AOneShotHurtboxAcceptsOneContactAndIsInactiveWhenItsResponderRuns) {
    Hitbox& player = MakeHitbox("Player", Type::small);
    engine::Object& gem = world.CreateObject("Gem");
    auto& r = gem.AddComponent<Responder>();
    MakeHurtbox(gem, Type::small, true);
    player.ContactBegan(gem);
    EXPECT_FALSE(gem.activeSelf());
    // The object was switched off before the responder ran, not after: a responder that
    // reactivates its object would otherwise be undone.
    EXPECT_FALSE(r.hurtboxActiveOnHit);
    ASSERT_EQ(r.log.size(), 1u);
    // Inactive, it gets no more reports from the physics; reactivating it (as a respawn
    // does) makes it accept again.
    gem.SetActive(true);
    // The one-shot rule leaves no lasting mark on the hurt box: being active again is enough for a
    // second hit to count.
    player.ContactBegan(gem);
    EXPECT_EQ(r.log.size(), 2u);
}

TEST_F(HitboxTest, AResponderOnAnAncestorServesSeveralHurtboxesEachNamingItself) {
    Hitbox& player = MakeHitbox("Player", Type::small);
    engine::Object& target = world.CreateObject("Target");
    auto& r = target.AddComponent<Responder>();
    engine::Object& inner = world.CreateObject("Inner", &target);
    // "Rings" sits between Outer and Target and has no responder, so the search has to go on past
    // the direct parent.
    engine::Object& outer = world.CreateObject("Outer", &world.CreateObject("Rings", &target));
    MakeHurtbox(inner, Type::small);
    MakeHurtbox(outer, Type::small);
    // One responder gets all three calls, and the hurt box passed along is what tells it which
    // ring was touched.
    player.ContactBegan(outer);
    player.ContactBegan(inner);
    player.ContactEnded(outer);
    EXPECT_EQ(r.log, (std::vector<std::string>{"hit Outer by Player", "hit Inner by Player", "exit Outer by Player"}));
}

TEST_F(HitboxTest, TheResponderOnTheHurtboxsOwnObjectComesBeforeAnAncestors) {
    engine::Object& parent = world.CreateObject("Parent");
    // The parent could answer as well, so the test fails if the search starts above the hurt box's
    // own object.
    parent.AddComponent<Responder>();
    engine::Object& child = world.CreateObject("Child", &parent);
    auto& own = child.AddComponent<Responder>();
    EXPECT_EQ(MakeHurtbox(child, Type::small).responder(), &own);
}

TEST_F(HitboxTest, CollidersWithoutAHurtboxAndHurtboxesWithoutAResponderAreIgnored) {
    Hitbox& player = MakeHitbox("Player", Type::small);
    engine::Object& wall = world.CreateObject("Wall");
    // No expectation follows these two calls; the test passes by getting through them without a
    // hurt box to forward to.
    player.ContactBegan(wall);
    player.ContactEnded(wall);

    // A hurt box on a child of the responder's object is not the hit box's concern: only the
    // touched object's own hurt box counts.
    engine::Object& holder = world.CreateObject("Holder");
    auto& r = holder.AddComponent<Responder>();
    // This hurt box does find Holder's responder above it, so an empty log shows that the contact
    // did not search downwards into children.
    MakeHurtbox(world.CreateObject("Box", &holder), Type::small);
    player.ContactBegan(holder);
    EXPECT_TRUE(r.log.empty());

    engine::Object& orphan = world.CreateObject("Orphan");
    Hurtbox& lone = MakeHurtbox(orphan, Type::small);
    EXPECT_EQ(lone.responder(), nullptr);
    // The type is accepted, so the contact gets as far as the missing responder, which must be
    // passed over.
    player.ContactBegan(orphan);
    player.ContactEnded(orphan);
}

TEST_F(HitboxTest, ADestroyedResponderIsNoLongerCalled) {
    Hitbox& player = MakeHitbox("Player", Type::small);
    engine::Object& enemy = world.CreateObject("Enemy");
    auto& r = enemy.AddComponent<Responder>();
    engine::Object& box = world.CreateObject("Box", &enemy);
    Hurtbox& hb = MakeHurtbox(box, Type::small);
    // Destroys the component alone and leaves Enemy and Box in place. The destruction is queued,
    // and FlushDestroys carries it out; after that r must not be used.
    world.Destroy(r);
    world.FlushDestroys();
    EXPECT_EQ(hb.responder(), nullptr);
    // Passes by not calling into the destroyed component.
    player.ContactBegan(box);
}

}  // namespace

// ---- through the physics ----

#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/runtime/FrameLoop.h"
#include "game/core/HurtboxAnimationEvent.h"

namespace {

// Adds bodies and colliders to the helpers above, so that contacts come from overlaps found while
// frames run.
class HitboxPhysicsTest : public HitboxTest {
protected:
    // The player: a kinematic body with a trigger hit box on a child, as the player template has.
    Hitbox& MakePlayer(const engine::Vec3& at) {
        // The body is on the parent, the trigger and hit box on the child, so tests move the
        // parent to move the box. The hit box keeps its default type, which must be the one
        // MakeTarget's hurt boxes accept.
        engine::Object& player = world.CreateObject("Player");
        player.transform().SetPosition(at);
        auto& body = player.AddComponent<engine::RigidBody>();
        body.isKinematic = true;
        engine::Object& box = world.CreateObject("HitBox", &player);
        auto& c = box.AddComponent<engine::BoxCollider>();
        c.size = engine::Vec3(1.0f);
        c.isTrigger = true;
        return box.AddComponent<Hitbox>();
    }
    // Hands back the object and, through the last parameter, the responder whose log the test
    // reads. The responder is added before the hurt box that looks for it.
    engine::Object& MakeTarget(const char* name, const engine::Vec3& at, Responder*& responder) {
        engine::Object& o = world.CreateObject(name);
        o.transform().SetPosition(at);
        responder = &o.AddComponent<Responder>();
        auto& c = o.AddComponent<engine::BoxCollider>();
        c.size = engine::Vec3(1.0f);
        c.isTrigger = true;
        MakeHurtbox(o, Type::small);
        return o;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::RunFrame(world, 1.0f / 60.0f);
    }
};

TEST_F(HitboxPhysicsTest, TriggerContactsReachTheResponder) {
    Hitbox& hitbox = MakePlayer({-5, 0, 0});
    Responder* r = nullptr;
    MakeTarget("Gate", {0, 0, 0}, r);
    Frames(2);
    // Both boxes are 1 wide and their centres 5 apart, so nothing touches yet.
    EXPECT_TRUE(r->log.empty());
    hitbox.object().parent()->transform().SetPosition({0, 0, 0});
    Frames(2);
    EXPECT_EQ(r->log, std::vector<std::string>{"hit Gate by HitBox"});
    hitbox.object().parent()->transform().SetPosition({5, 0, 0});
    Frames(2);
    EXPECT_EQ(r->log, (std::vector<std::string>{"hit Gate by HitBox", "exit Gate by HitBox"}));
}

TEST_F(HitboxPhysicsTest, AnimationEventsSwitchTheHurtboxColliderOffAndOn) {
    Hitbox& hitbox = MakePlayer({0, 0, 0});
    Responder* r = nullptr;
    engine::Object& hazard = MakeTarget("Hazard", {5, 0, 0}, r);
    auto& events = hazard.AddComponent<game::HurtboxAnimationEvent>();
    // Adding the component was enough for it to pick up the box collider on its own object;
    // nothing in the test assigns it.
    ASSERT_EQ(events.hurtboxCollider.Get(), hazard.GetComponent<engine::BoxCollider>());

    events.DisableHurtbox();
    // The target is moved onto the player while its collider is off, so the overlap exists but
    // must go unreported.
    hazard.transform().SetPosition({0, 0, 0});
    Frames(2);
    EXPECT_TRUE(r->log.empty()) << "a disabled collider reports nothing";
    // Nothing moves from here on: switching the collider on inside an existing overlap must itself
    // count as a new contact.
    events.EnableHurtbox();
    Frames(2);
    EXPECT_EQ(r->log, std::vector<std::string>{"hit Hazard by HitBox"});

    // With the hit box's object inactive, level objects are passed without any reaction.
    hitbox.object().SetActive(false);
    Frames(2);
    // The player leaves while its hit box is inactive, so the log must gain neither an exit nor
    // another hit and stays at one entry.
    hitbox.object().parent()->transform().SetPosition({10, 0, 0});
    hitbox.object().SetActive(true);
    Frames(2);
    EXPECT_EQ(r->log.size(), 1u);
}

}  // namespace

// Ring targets: set-up of the rings, which ring's bonus counts as the hit box enters and
// leaves them, the event, and the labels.
#include "game/level/CircularMultiplierController.h"

#include "engine/render/TextLabel.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"
#include "game/core/Hitbox.h"
#include "game/core/Hurtbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game::CircularMultiplierController;
using game::CircularMultiplierZone;

namespace {

std::vector<CircularMultiplierController*> reported;
void Record(CircularMultiplierController* c) { reported.push_back(c); }

// A target of three rings A (outer), B, C (inner); each ring's hurt box sits on a child of
// the ring's object, as in the template's authoring freedom.
struct Rig {
    engine::World world;
    CircularMultiplierController* target = nullptr;
    std::vector<game::Hurtbox*> ring;  // A, B, C
    std::vector<engine::TextLabel*> label;
    game::Hitbox* small = nullptr;
    game::Hitbox* large = nullptr;

    explicit Rig(std::vector<int32_t> values = {10, 20, 30}) {
        world.BeginLoad();
        engine::Object& root = world.CreateObject("Target");
        target = &root.AddComponent<CircularMultiplierController>();
        target->multipliersValue = std::move(values);
        for (const char* name : {"A", "B", "C"}) {
            engine::Object& o = world.CreateObject(name, &root);
            auto& zone = o.AddComponent<CircularMultiplierZone>();
            label.push_back(&world.CreateObject("Label", &o).AddComponent<engine::TextLabel>());
            zone.valueText = label.back();
            ring.push_back(&world.CreateObject("Volume", &o).AddComponent<game::Hurtbox>());
            target->multiplierRings.emplace_back(&zone);
        }
        world.EndLoad();
        small = &world.CreateObject("PlayerHitbox").AddComponent<game::Hitbox>();
        large = &world.CreateObject("OtherHitbox").AddComponent<game::Hitbox>();
        large->hitboxType = game::Hitbox::HitboxType::large;
    }
    void Enter(int i) { ring[i]->GetHitBy(*small); }
    void Leave(int i) { ring[i]->TriggerExitBy(*small); }
    int Counts() const { return target->GetLastTriggeredMultiplierValue(); }
};

}  // namespace

TEST(CircularMultiplierController, EveryRingIsSetUpWithItsValueWhenTheTargetIsCreated) {
    Rig r({10, 20, -3});
    EXPECT_EQ(r.label[0]->text, "+10");
    EXPECT_EQ(r.label[1]->text, "+20");
    EXPECT_EQ(r.label[2]->text, "+-3") << "a negative bonus reads with the plus before it";
    EXPECT_EQ(r.target->multiplierRings[2]->GetMultiplierValue(), -3);
    Rig zeros({0, 0, 0});
    EXPECT_EQ(zeros.label[1]->text, "+0");
}

TEST(CircularMultiplierController, TheBonusThatCountsFollowsTheRingsTouched) {
    Rig r;
    struct Step {
        bool enter;
        int ring;
        int counts;
    } steps[] = {
        {true, 0, 10},  {true, 1, 20},  {true, 2, 30},   // running in: the innermost reached
        {false, 2, 20}, {false, 1, 10},                  // crossing the centre and out again
        {false, 0, 0},                                   // outside every ring
        {true, 0, 10},  {false, 0, 0},  {true, 1, 20},   // A in and out, then B alone
        {false, 2, 20},                                  // leaving a ring he is not in: nothing
    };
    for (const Step& s : steps) {
        if (s.enter) r.Enter(s.ring);
        else r.Leave(s.ring);
        EXPECT_EQ(r.Counts(), s.counts) << (s.enter ? "enter " : "leave ") << s.ring;
    }
    ASSERT_EQ(r.target->triggeredZones.size(), 1u);
    EXPECT_EQ(r.target->triggeredZones[0].Get(), r.target->multiplierRings[1].Get());
}

TEST(CircularMultiplierController, ARingThatRefusesTheHitBoxIsNeverEnteredAndItsExitChangesNothing) {
    Rig r;
    r.ring[1]->hitboxToInteract = game::Hitbox::HitboxType::large;  // B takes only the other type
    r.Enter(0);
    r.Enter(1);
    EXPECT_EQ(r.Counts(), 10);
    r.Leave(1);
    EXPECT_EQ(r.Counts(), 10);
    EXPECT_EQ(r.target->triggeredZones.size(), 1u);
}

TEST(CircularMultiplierController, EveryEntryMarksTheTargetAndReportsItLeavingDoesNot) {
    Rig r;
    reported.clear();
    game::GameEvents::OnCircularMultiplierTriggered.Add(&Record);
    r.Enter(0);
    r.Enter(1);
    r.Leave(1);
    r.ring[2]->GetHitBy(*r.large);  // not let in
    game::GameEvents::OnCircularMultiplierTriggered.Remove(&Record);
    EXPECT_EQ(reported, (std::vector<CircularMultiplierController*>{r.target, r.target}));
    EXPECT_TRUE(r.target->triggered);
}

TEST(CircularMultiplierController, TheLabelsHideAndShowTogether) {
    Rig r;
    r.target->SetActiveMultipliersText(false);
    for (auto* l : r.label) EXPECT_FALSE(l->object().activeSelf());
    r.target->SetActiveMultipliersText(true);
    for (auto* l : r.label) EXPECT_TRUE(l->object().activeSelf());
}

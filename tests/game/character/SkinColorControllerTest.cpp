// Skin colour by level band: the band lookup, repainting only on a change of named colour
// during play, set-ups that always paint, and the renderers' own material instances.
#include "game/character/SkinColorController.h"

#include "engine/render/MeshRenderer.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

#include <vector>

using game::SkinColor;
using game::SkinColorController;

namespace {

const engine::Color kGrey{0.5f, 0.5f, 0.5f, 1};
const engine::Color kBlue{0, 0, 1, 1};
const engine::Color kBlue2{0.2f, 0.2f, 0.9f, 1};
const engine::Color kGreen{0, 1, 0, 1};
const engine::Color kAuthored{0.9f, 0.8f, 0.7f, 1};

std::vector<SkinColorController::Data> Table() {
    return {{SkinColor::grey, kGrey, 1}, {SkinColor::blue, kBlue, 10}, {SkinColor::blue, kBlue2, 20},
            {SkinColor::green, kGreen, 30}};
}

// A character with two skin parts and a third part sharing the first one's material.
struct Rig {
    testsupport::TestSession reg;
    SkinColorController* skin = nullptr;
    engine::MeshRenderer* arm = nullptr;
    engine::MeshRenderer* leg = nullptr;
    engine::MeshRenderer* shirt = nullptr;

    Rig() {
        reg.asset().skinColors = Table();
        engine::World& w = reg.world;
        engine::Object& body = w.CreateObject("Body");
        skin = &body.AddComponent<SkinColorController>();
        auto part = [&](const char* name) {
            auto& r = w.CreateObject(name, &body).AddComponent<engine::MeshRenderer>();
            r.color = kAuthored;
            return &r;
        };
        arm = part("Arm");
        leg = part("Leg");
        shirt = part("Shirt");
        shirt->SetSharedMaterial(arm->sharedMaterial());
        skin->renderers = {arm, leg};
    }
    engine::Color Arm() { return arm->EffectiveColor(); }
    engine::Color Leg() { return leg->EffectiveColor(); }
};

}  // namespace

TEST(SkinColorController, TheBandIsTheHighestThresholdNotAboveTheLevel) {
    const auto table = Table();
    struct Case {
        int level;
        const SkinColorController::Data* band;
    } cases[] = {{-5, nullptr}, {0, nullptr}, {1, &table[0]},  {9, &table[0]},  {10, &table[1]},
                 {19, &table[1]}, {20, &table[2]}, {30, &table[3]}, {1000000, &table[3]}};
    for (const Case& c : cases) EXPECT_EQ(SkinColorController::FindBand(table, c.level), c.band) << "level " << c.level;
    EXPECT_EQ(SkinColorController::FindBand({}, 5), nullptr);
}

TEST(SkinColorController, ALevelBelowEveryBandChangesNothingEvenOnSetUp) {
    Rig r;
    EXPECT_FALSE(r.skin->UpdateSkinColor(0, true));
    EXPECT_FALSE(r.skin->UpdateSkinColor(0, false));
    EXPECT_EQ(r.Arm(), kAuthored);
    EXPECT_EQ(r.skin->currentSkinColor, SkinColor::grey);
    EXPECT_FALSE(r.arm->hasOwnMaterial());
}

TEST(SkinColorController, CrossingBandsDuringPlayRepaintsAndReportsItWithinABandNothingHappens) {
    Rig r;
    EXPECT_FALSE(r.skin->UpdateSkinColor(5, true));  // set-up: painted, not reported
    EXPECT_EQ(r.Arm(), kGrey);
    EXPECT_EQ(r.Leg(), kGrey);

    EXPECT_FALSE(r.skin->UpdateSkinColor(8, false));  // same band
    EXPECT_TRUE(r.skin->UpdateSkinColor(12, false));  // up into blue
    EXPECT_EQ(r.skin->currentSkinColor, SkinColor::blue);
    EXPECT_EQ(r.Arm(), kBlue);
    EXPECT_EQ(r.Leg(), kBlue);
    EXPECT_TRUE(r.skin->UpdateSkinColor(3, false));  // back down into grey
    EXPECT_EQ(r.Arm(), kGrey);
    EXPECT_EQ(r.skin->currentSkinColor, SkinColor::grey);
    // The part sharing the arm's material keeps its own colour: the arm painted an instance.
    EXPECT_EQ(r.shirt->EffectiveColor(), kAuthored);
}

TEST(SkinColorController, TwoBandsOfOneNameAreOneColourInPlayButASetUpPaintsTheSecond) {
    Rig r;
    r.skin->UpdateSkinColor(12, true);
    EXPECT_FALSE(r.skin->UpdateSkinColor(25, false));
    EXPECT_EQ(r.Arm(), kBlue);
    EXPECT_FALSE(r.skin->UpdateSkinColor(25, true));
    EXPECT_EQ(r.Arm(), kBlue2);
}

TEST(SkinColorController, ASetUpInTheSameBandPaintsAgainAndAMissingRendererIsSkipped) {
    Rig r;
    r.skin->UpdateSkinColor(12, true);
    r.arm->material().color = kAuthored;  // something else painted over it
    r.reg.world.DestroyNow(r.leg->object());
    EXPECT_FALSE(r.skin->UpdateSkinColor(12, true));
    EXPECT_EQ(r.Arm(), kBlue);
}

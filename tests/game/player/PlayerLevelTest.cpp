// The player's level: the gate arithmetic, the delayed display (floating difference, label,
// skin colour, OnPlayerUpdateLevel), the level-up effect and the knock-out at level 0.
#include "game/player/PlayerController.h"

#include "engine/EngineTypes.h"
#include "engine/anim/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/TextLabel.h"
#include "engine/runtime/FrameLoop.h"
#include "game/GameTypes.h"
#include "game/character/Fsm.h"
#include "game/character/SkinColorController.h"
#include "game/core/GameEvents.h"
#include "game/level/CircularMultiplierController.h"
#include "support/PlayerParts.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using game::GateType;
using game::PlayerController;

namespace {

// One frame at 60 a second. The delays below are counted in these: 0.25 s is 15 frames.
constexpr float kDt = 1.0f / 60.0f;
// The highest level that can be stored. Gate results beyond it stop here instead of wrapping
// round.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// A player with a label, a skin part, a level-up effect and both floating-text templates.
struct Rig {
    testsupport::TestSession reg;
    // A second world that holds only the floating-text templates. It is inert, and the texts are
    // looked for below the player in the played world, never here.
    engine::World library;
    PlayerController* player = nullptr;
    game::PlayerState* state = nullptr;
    game::PlayerThrowOutcome* outcome = nullptr;
    engine::TextLabel* label = nullptr;
    engine::MeshRenderer* skinPart = nullptr;
    engine::Object* levelUp = nullptr;
    engine::Object* hitbox = nullptr;
    // Filled from the first frame on, so a test that compares the whole list clears it before it
    // acts.
    std::vector<int32_t> updates;  // OnPlayerUpdateLevel payloads
    std::vector<int> failed;       // OnLevelFailed raises
    // Declared last, so they are destroyed before the vectors that the connected handlers write
    // to.
    engine::Connection c1, c2;

    // Builds the templates first, since the player's prefab fields need their handles, then the
    // player within one load so that his fields are set before his components are created. The
    // handlers are connected after the load, and one frame runs before a test starts.
    Rig() {
        engine::RegisterEngineTypes(engine::TypeRegistry::Global());  // templates are copied
        game::RegisterGameTypes(engine::TypeRegistry::Global());
        // Two bands: grey from level 0 and blue from level 10. The player starts at level 3, in
        // the grey one, and needs ten or more to change colour.
        reg.asset().skinColors = {{game::SkinColor::grey, {0.5f, 0.5f, 0.5f, 1}, 0},
                                  {game::SkinColor::blue, {0, 0, 1, 1}, 10}};
        reg.asset().playerDynamicSkinColor = true;
        library.SetInert(true);
        engine::Object& added = library.CreateObject("Added");
        library.CreateObject("Text", &added).AddComponent<engine::TextLabel>();
        engine::Object& lost = library.CreateObject("Lost");
        library.CreateObject("Text", &lost).AddComponent<engine::TextLabel>();

        engine::World& w = reg.world;
        w.BeginLoad();
        engine::Object& p = w.CreateObject("Player");
        const testsupport::PlayerParts parts = testsupport::AddPlayerParts(p);
        player = parts.player;
        state = parts.state;
        outcome = parts.outcome;
        // The start level behind the expected numbers below, such as 3 + 5 = 8 or 3 - 5 held at 0.
        player->level = 3;
        hitbox = &w.CreateObject("Hitbox", &p);
        hitbox->AddComponent<game::Hitbox>();
        engine::Object& model = w.CreateObject("Model", &p);
        model.AddComponent<engine::Animator>();
        model.AddComponent<game::Fsm>();
        auto& skin = model.AddComponent<game::SkinColorController>();
        skinPart = &w.CreateObject("Arm", &model).AddComponent<engine::MeshRenderer>();
        skin.renderers = {skinPart};
        player->skinColorController = &skin;
        engine::Object& anchor = w.CreateObject("Anchor", &p);
        // Raises the label above the player's origin, so a floating text placed at the player
        // instead of at the label would be noticed.
        anchor.transform().SetLocalPosition({0, 2, 0});
        label = &w.CreateObject("LevelText", &anchor).AddComponent<engine::TextLabel>();
        player->levelText = label;
        levelUp = &w.CreateObject("LevelUp", &p);
        // Inactive at the start, so activeSelf later tells whether the effect was played.
        levelUp->SetActive(false);
        levelUp->AddComponent<engine::ParticleEffect>().preset = engine::ParticlePreset::levelUpBurst;
        player->levelUpParticle = levelUp->handle();
        player->levelAddedTextPrefab = {"added", added.handle()};
        player->levelSubtractedTextPrefab = {"lost", lost.handle()};
        w.EndLoad();
        c1 = game::GameEvents::OnPlayerUpdateLevel.Connect(this, &Rig::OnUpdate);
        c2 = game::GameEvents::OnLevelFailed.Connect(this, &Rig::OnFailed);
        Frame();
    }
    void OnUpdate(int32_t level) { updates.push_back(level); }
    // The payload is dropped, because the tests only count how often the level failed.
    void OnFailed(int32_t, int32_t) { failed.push_back(1); }
    void Frame() { engine::RunFrame(reg.world, kDt); }
    // The floating texts now below the player, by their text.
    std::vector<std::string> FloatingTexts() {
        // Destroyed children are skipped because an object can still be listed below its parent
        // after it was marked destroyed. The names are those of the two templates, which their
        // copies keep.
        std::vector<std::string> out;
        for (engine::Object* child : player->object().children())
            if (!child->destroyed() && (child->name() == "Added" || child->name() == "Lost"))
                if (auto* text = child->GetComponentInChildren<engine::TextLabel>()) out.push_back(text->text);
        return out;
    }
    engine::Object* FloatingText() {
        for (engine::Object* child : player->object().children())
            if (!child->destroyed() && (child->name() == "Added" || child->name() == "Lost")) return child;
        return nullptr;
    }
};

}  // namespace

TEST(PlayerLevel, GateArithmetic) {
    // Values are signed, so a subtractor adds its negative value: 3 + -5 = -2, with no limit at
    // zero in this step. A divider rounds up: 5 / 2 gives 3 and 1 / 3 gives 1, so dividing never
    // brings a positive level to 0. Dividing by 0 and the type value 7 leave the level as it was.
    // Sums and products stop at kMax: 100000 × 100000 is 10,000,000,000, far above 2,147,483,647.
    struct Case {
        GateType type;
        int32_t level, value, expected;
    } cases[] = {
        {GateType::adder, 3, 5, 8},          {GateType::subtractor, 3, -5, -2},
        {GateType::subtractor, 8, -3, 5},    {GateType::multiplier, 4, 3, 12},
        {GateType::multiplier, 4, 1, 4},     {GateType::multiplier, 4, 0, 0},
        {GateType::divider, 5, 2, 3},        {GateType::divider, 1, 3, 1},
        {GateType::divider, 6, 3, 2},        {GateType::divider, 7, 1, 7},
        {GateType::divider, 0, 4, 0},        {GateType::divider, 9, 0, 9},  // no result: unchanged
        {GateType::adder, kMax - 1, 5, kMax}, {GateType::multiplier, 100000, 100000, kMax},
        {GateType::multiplier, kMax, kMax, kMax}, {GateType::divider, kMax, 1, kMax},
        {static_cast<GateType>(7), 6, 3, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayerController::LevelAfterGate(c.type, c.level, c.value), c.expected)
            << engine::EnumName(c.type) << " " << c.value << " on " << c.level;
}

TEST(PlayerLevel, AnAdderChangesTheLevelAndItsDisplayInTheSameCall) {
    Rig r;
    r.updates.clear();
    r.player->HandleGateTriggered(GateType::adder, 5);
    EXPECT_EQ(r.player->Level(), 8);
    // No frame has run since the gate, so the display must be updated without waiting, and exactly
    // once.
    EXPECT_EQ(r.updates, std::vector<int32_t>{8});
    EXPECT_EQ(r.label->text, "<size=1.5>8</size> level");
    EXPECT_EQ(r.FloatingTexts(), std::vector<std::string>{"+5"});
    EXPECT_TRUE(r.levelUp->activeSelf());
}

TEST(PlayerLevel, TheFloatingTextStartsAboveTheLabelRisesAndGoes) {
    Rig r;
    r.player->HandleGateTriggered(GateType::subtractor, -2);
    engine::Object* text = r.FloatingText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(r.FloatingTexts(), std::vector<std::string>{"-2"});
    const engine::Vec3 start = text->transform().position();
    EXPECT_NEAR(start.y, r.label->transform().position().y + 0.1f, 1e-5f);
    EXPECT_FALSE(r.levelUp->activeSelf());  // a loss plays no effect
    // The text lives for about half a second, or 30 frames. After 29 it must still exist. The two
    // frames that follow leave one to spare for rounding in the summed frame times.
    for (int i = 0; i < 29; ++i) r.Frame();
    ASSERT_NE(r.FloatingText(), nullptr);
    EXPECT_GT(text->transform().position().y, start.y + 0.09f);
    r.Frame();
    r.Frame();
    EXPECT_EQ(r.FloatingText(), nullptr);
}

TEST(PlayerLevel, OnlyTheGainTypesPlayTheLevelUpEffect) {
    // The type decides, not the difference: a multiplier of 1 plays the effect although the level
    // stays 3. The results are 5, 3, 2 and 2, all in the grey band, so no change of colour can
    // play the effect instead.
    const struct {
        GateType type;
        int32_t value;
        bool effect;
    } cases[] = {{GateType::adder, 2, true},
                 {GateType::multiplier, 1, true},
                 {GateType::subtractor, -1, false},
                 {GateType::divider, 2, false}};
    for (const auto& c : cases) {
        Rig r;
        r.player->HandleGateTriggered(c.type, c.value);
        EXPECT_EQ(r.levelUp->activeSelf(), c.effect) << engine::EnumName(c.type);
    }
}

TEST(PlayerLevel, AMultiplierOfOneChangesNothingButStillUpdatesTheDisplay) {
    Rig r;
    r.updates.clear();
    r.player->HandleGateTriggered(GateType::multiplier, 1);
    EXPECT_EQ(r.player->Level(), 3);
    // The event is raised even though the level is the same, so listeners must not take an update
    // as proof of a change.
    EXPECT_EQ(r.updates, std::vector<int32_t>{3});
    EXPECT_TRUE(r.FloatingTexts().empty());  // no difference, no text
}

TEST(PlayerLevel, ADelayedDisplayShowsItsOwnDifferenceAndTheLevelHeHasWhenItsDelayEnds) {
    Rig r;
    r.updates.clear();
    // SetLevel stores the level without showing it. The display is started separately, with the
    // new level, the delay and the level before the change.
    r.player->SetLevel(9);
    r.player->StartSequence(r.player->UpdatePlayerLevelWithDelay(9, 0.25f, 3));
    EXPECT_TRUE(r.updates.empty());
    EXPECT_TRUE(r.FloatingTexts().empty());
    r.player->SetLevel(20);  // a later change, shown before this display ends
    // The delay of 0.25 s is 15 frames, and the limit of 16 allows one for rounding. The loop ends
    // at the first update, so the text is read while it is still there.
    for (int i = 0; i < 16 && r.updates.empty(); ++i) r.Frame();
    // The difference comes from the arguments, 9 - 3 = 6, not from the level of 20 he has by now.
    EXPECT_EQ(r.FloatingTexts(), std::vector<std::string>{"+6"}) << "the difference of this change";
    EXPECT_EQ(r.updates, std::vector<int32_t>{20}) << "the level he has, not the older one";
    EXPECT_EQ(r.label->text, "<size=1.5>20</size> level");
}

TEST(PlayerLevel, CrossingIntoABandDuringPlayRecoloursAndPlaysTheEffectASetUpDoesNot) {
    Rig r;
    EXPECT_EQ(r.skinPart->EffectiveColor(), engine::Color(0.5f, 0.5f, 0.5f, 1));  // set up at creation
    // The true marks a set-up: the colour changes, but the effect does not play. Only the shown
    // level becomes 12. His own level is still 3, which is what the divider below works on.
    r.player->UpdateVisibleLevel(12, true);
    EXPECT_EQ(r.skinPart->EffectiveColor(), engine::Color(0, 0, 1, 1));
    EXPECT_FALSE(r.levelUp->activeSelf());
    r.player->HandleGateTriggered(GateType::divider, 2);  // 3 → 2: grey again, a change in play
    EXPECT_EQ(r.skinPart->EffectiveColor(), engine::Color(0.5f, 0.5f, 0.5f, 1));
    // A divider plays no effect of its own, so this one comes from the change of band, here even a
    // downward one.
    EXPECT_TRUE(r.levelUp->activeSelf());
}

TEST(PlayerLevel, WithTheSwitchOffThePlayerIsNeverRecoloured) {
    Rig r;
    // Switched off after the rig is built, so he already has the grey of his set-up, and the gates
    // below must leave it alone.
    r.reg.asset().playerDynamicSkinColor = false;
    r.player->HandleGateTriggered(GateType::subtractor, -1);  // a loss: no gate effect either
    r.player->HandleGateTriggered(GateType::multiplier, 6);   // 2 → 12: blue band, switch off
    EXPECT_EQ(r.skinPart->EffectiveColor(), engine::Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(r.player->skinColorController->currentSkinColor, game::SkinColor::grey);
}

TEST(PlayerLevel, ReachingZeroThroughAGateKnocksHimOutAndFailsTheLevelAfterTheJump) {
    Rig r;
    // Set by hand so that the knock-out has a run to stop.
    r.state->isPlayerMoving = true;
    // 3 - 5 would be -2, but the stored level stops at 0. The floating text therefore shows the
    // difference that took effect, -3, and not the gate's -5.
    r.player->HandleGateTriggered(GateType::subtractor, -5);
    EXPECT_EQ(r.player->Level(), 0);
    EXPECT_EQ(r.FloatingTexts(), std::vector<std::string>{"-3"});
    EXPECT_FALSE(r.hitbox->activeSelf());
    EXPECT_TRUE(r.state->isKnockback);
    EXPECT_FALSE(r.state->isPlayerMoving);
    EXPECT_FALSE(r.label->object().activeSelf());
    // Taken after the gate and before any frame, so the distance below covers the whole jump.
    const engine::Vec3 start = r.player->transform().position();
    // The jump lasts about 0.8 s, or 48 frames. After 47 the level must not have failed yet, and
    // the two frames after that allow one for rounding.
    for (int i = 0; i < 47; ++i) r.Frame();
    EXPECT_TRUE(r.failed.empty());
    r.Frame();
    r.Frame();
    EXPECT_EQ(r.failed.size(), 1u);
    // The jump ends 0.7 behind the place where he was hit, along the world's z.
    EXPECT_NEAR(r.player->transform().position().z, start.z - 0.7f, 1e-4f);
}

TEST(PlayerLevel, ARingBonusAboveZeroIsAddedOnTheBaseAndTheTargetIsUsedUpWhateverItsBonus) {
    // One bonus that counts and two that do not. Zero and a negative value must leave the level at
    // 3, yet still use up the target.
    for (int bonus : {7, 0, -3}) {
        SCOPED_TRACE(bonus);
        Rig r;
        engine::World& w = r.reg.world;
        engine::Object& target = w.CreateObject("Target");
        auto& rings = target.AddComponent<game::CircularMultiplierController>();
        auto& zone = w.CreateObject("Ring", &target).AddComponent<game::CircularMultiplierZone>();
        zone.valueText = &w.CreateObject("Label", &zone.object()).AddComponent<engine::TextLabel>();
        rings.multiplierRings = {&zone};
        rings.lastTriggeredMultiplierValue = bonus;
        // The target reports its rings first. Then the first node entered becomes the start and
        // the second the target base, which is what makes the check below end in onBase.
        r.outcome->HandleCircularMultiplierTriggered(&rings);
        r.outcome->HandleCylinderEnter(w.CreateObject("StartNode"));
        r.outcome->HandleCylinderEnter(w.CreateObject("BaseNode"));
        r.updates.clear();

        r.outcome->CheckCorrectThrow();
        EXPECT_EQ(r.state->throwResult, PlayerController::ThrowResult::onBase);
        EXPECT_EQ(r.player->Level(), 3 + std::max(bonus, 0));
        // Without a bonus there is no update at all, unlike a multiplier gate of 1, which updates
        // the display with the same level.
        EXPECT_EQ(r.updates, bonus > 0 ? std::vector<int32_t>{3 + bonus} : std::vector<int32_t>{});
        // The ring's label is hidden and the outcome forgets the rings, so the same bonus cannot
        // be added a second time.
        EXPECT_FALSE(zone.valueText->object().activeSelf());
        EXPECT_FALSE(r.outcome->triggeredCircularMultiplierController());
    }
}

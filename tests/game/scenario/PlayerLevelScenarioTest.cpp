// The player's level on the real content: gates met by a real run, the ring target around
// the first level's last base, the skin colour band and the body's growth that follow.
#include "ScenarioRun.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel.h"
#include "game/character/EnemyController.h"
#include "game/character/SkinColorController.h"
#include "game/core/GameDesign.h"
#include "game/level/CircularMultiplierController.h"
#include "game/level/GateController.h"
#include "game/player/PlayerMuscleControllerLvlup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using game::GateType;
using scenario::kGoodThrow;
using scenario::ScenarioRun;
using Result = game::PlayerController::ThrowResult;

namespace {

// These tests follow the level through gates and rings alone: the enemies on the path, whose
// levels would add to it, are taken off it.
void WithoutEnemies(ScenarioRun& run) {
    // Call this after the first frames, once the level's objects have been copied in; enemies that
    // appear later would stay active.
    for (game::EnemyController* e : run->world().FindAll<game::EnemyController>()) e->object().SetActive(false);
}

// Serves both as the template whose saved level is loaded and as the row of kGoodThrow, so the
// throws fit the level being played.
constexpr int kTemplate = 0;  // the first level: "+5", "X2", "-3", and a ring target at Base3

game::GateController& Gate(ScenarioRun& run, const char* name) {
    engine::Object* o = run->world().FindObject(name);
    EXPECT_NE(o, nullptr) << name;
    return *o->GetComponent<game::GateController>();
}

game::CircularMultiplierController& Rings(ScenarioRun& run) {
    auto* c = run->world().FindFirst<game::CircularMultiplierController>();
    EXPECT_NE(c, nullptr);
    return *c;
}

// The floating texts below the player now, by their text.
std::vector<std::string> FloatingTexts(ScenarioRun& run) {
    // Only direct children are matched by name, while the label itself may sit deeper. Destroyed
    // children are skipped because they can still be listed, and their text would otherwise count
    // as showing.
    std::vector<std::string> out;
    for (engine::Object* child : run.player().object().children())
        if (!child->destroyed() && (child->name() == "LevelAddedText" || child->name() == "LevelSubtractedText"))
            if (auto* t = child->GetComponentInChildren<engine::TextLabel>()) out.push_back(t->text);
    return out;
}

// Plays good throws up to (not including) segment `index`.
void PlayToSegment(ScenarioRun& run, int index) {
    for (int s = 0; s < index; ++s) {
        run.ThrowAtBarStep(kGoodThrow[kTemplate][s]);
        run->Until("OnPlayerPositionResetted");
        ASSERT_EQ(run.state().currentSplineIndex, s + 1);
    }
}

// With `shown` false this asks that all labels are hidden, which is stricter than the negation of
// asking whether all are shown: a mix of the two fails both ways.
bool AllLabelsShown(game::CircularMultiplierController& rings, bool shown) {
    return std::all_of(rings.multiplierRings.begin(), rings.multiplierRings.end(), [&](const auto& r) {
        return r->valueText->object().activeSelf() == shown;
    });
}

}  // namespace

TEST(PlayerLevelScenario, AGateOnThePathChangesTheLevelAndItsDisplayInTheFrameOfContactAndVanishes) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(kTemplate));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    WithoutEnemies(run);
    game::GateController& gate = Gate(run, "Gate0");
    EXPECT_EQ(gate.text->text, "+5");
    run.ThrowAtBarStep(kGoodThrow[kTemplate][0]);
    // Stops in the frame of contact, so the level, the floating text and the gate's graphic are
    // checked before the rest of the run can change them.
    ASSERT_EQ(run->Until("OnGateTriggered", 5), engine::StepResult::Done);
    const auto gates = run->Events("OnGateTriggered");
    EXPECT_EQ(gates[0].args, nlohmann::json::array({"adder", 5}));
    const auto updates = run->Events("OnPlayerUpdateLevel");
    ASSERT_FALSE(updates.empty());
    // Earlier updates may already be in the trace, so the last one is compared; sharing the gate's
    // frame proves that the display does not lag behind the contact.
    EXPECT_EQ(updates.back().frame, gates[0].frame);
    // He starts at level 1, and 1 + 5 gives 6.
    EXPECT_EQ(updates.back().args, nlohmann::json::array({6}));
    EXPECT_EQ(run.player().Level(), 6);
    EXPECT_EQ(FloatingTexts(run), std::vector<std::string>{"+5"});
    EXPECT_TRUE(gate.triggered);
    EXPECT_FALSE(gate.graphicContainer->activeSelf());

    // The run goes on through the gate; nothing more comes of it.
    run->Until("OnPlayerPositionResetted");
    // The first throw crosses Gate0 alone, so a second event here would mean that the same gate
    // had fired again.
    EXPECT_EQ(run->Events("OnGateTriggered").size(), 1u);
    EXPECT_TRUE(FloatingTexts(run).empty()) << "the floating text is gone after 0.5 s";
    const nlohmann::json state = run->State();
    EXPECT_EQ(state["gates"][0]["triggered"], true);
    EXPECT_EQ(state["player"]["level"], 6);
}

TEST(PlayerLevelScenario, TheGateTableOnARealRun) {
    // `authored` is the value put on the gate, `carried` the one left after Normalise, and
    // `floating` the real change of level. A multiplier of 3 on level 4 gives 12 and so floats
    // "+8", while a divider of 2 on level 5 gives 3 and floats "-2".
    const struct Case {
        GateType type;
        int authored, start, level;
        const char* label;
        const char* floating;  // "" for none
        int carried;
    } cases[] = {
        {GateType::adder, 5, 3, 8, "+5", "+5", 5},
        {GateType::adder, -4, 3, 7, "+4", "+4", 4},
        {GateType::multiplier, 3, 4, 12, "X3", "+8", 3},
        {GateType::divider, 2, 5, 3, "\u00F72", "-2", 2},
        {GateType::divider, 3, 1, 1, "\u00F73", "", 3},
        {GateType::multiplier, 1, 7, 7, "X1", "", 1},
        {GateType::divider, 1, 7, 7, "\u00F71", "", 1},
        {GateType::subtractor, 3, 9, 6, "-3", "-3", -3},
        {GateType::subtractor, -3, 9, 6, "-3", "-3", -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(engine::EnumName(c.type)) + " " + std::to_string(c.authored) + " on " +
                     std::to_string(c.start));
        ScenarioRun run(scenario::SavedLevelWithoutTutorial(kTemplate));
        ASSERT_TRUE(run.loaded());
        run->Frames(2);
        WithoutEnemies(run);
        game::GateController& gate = Gate(run, "Gate0");
        // Type and value are plain fields, so the label, the sign and the graphics follow only
        // when Normalise is called after both are set.
        gate.gateType = c.type;
        gate.value = c.authored;
        gate.Normalise();
        // An adder of -4 becomes 4 and a subtractor of 3 becomes -3. Code that merely flipped the
        // sign would undo itself on this second call and fail the checks below.
        gate.Normalise();  // idempotent
        EXPECT_EQ(gate.text->text, c.label);
        EXPECT_EQ(gate.value, c.carried);
        EXPECT_EQ(gate.positiveGraphic->activeSelf(), c.type == GateType::adder || c.type == GateType::multiplier);
        // Exactly one of the two graphics may be active, so the negative one is checked against
        // the positive one and not against the type again.
        EXPECT_NE(gate.negativeGraphic->activeSelf(), gate.positiveGraphic->activeSelf());
        // Set before the throw so that the gate meets the row's starting level instead of the
        // usual 1.
        run.player().SetLevel(c.start);

        run.ThrowAtBarStep(kGoodThrow[kTemplate][0]);
        ASSERT_EQ(run->Until("OnGateTriggered", 5), engine::StepResult::Done);
        // The event carries the normalised value, not the authored one: the adder written as -4
        // reports 4.
        EXPECT_EQ(run->Events("OnGateTriggered")[0].args,
                  nlohmann::json::array({std::string(engine::EnumName(c.type)), c.carried}));
        EXPECT_EQ(run.player().Level(), c.level);
        EXPECT_EQ(run->Events("OnPlayerUpdateLevel").back().args, nlohmann::json::array({c.level}));
        // The text shows what the level gained or lost, so rows whose level stays the same, such
        // as 7 times 1, expect no floating text at all.
        EXPECT_EQ(FloatingTexts(run), *c.floating ? std::vector<std::string>{c.floating} : std::vector<std::string>{});
        EXPECT_FALSE(gate.graphicContainer->activeSelf());
    }
}

TEST(PlayerLevelScenario, ASubtractorThatTakesTheLevelToZeroKnocksHimOutAndTheLevelFailsAfterTheJump) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(kTemplate));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    WithoutEnemies(run);
    game::GateController& gate = Gate(run, "Gate0");
    gate.gateType = GateType::subtractor;
    gate.value = 5;
    gate.Normalise();
    run.player().SetLevel(3);
    run.ThrowAtBarStep(kGoodThrow[kTemplate][0]);
    ASSERT_EQ(run->Until("OnGateTriggered", 5), engine::StepResult::Done);
    const double hit = run->time();
    game::PlayerController& p = run.player();
    game::PlayerState& state = run.state();
    EXPECT_EQ(p.Level(), 0);
    EXPECT_EQ(FloatingTexts(run), std::vector<std::string>{"-3"});
    EXPECT_TRUE(state.isKnockback);
    EXPECT_FALSE(state.isPlayerMoving);
    EXPECT_FALSE(run.Part<game::PlayerFight>().hitbox()->object().activeSelf());
    EXPECT_FALSE(p.levelText->object().activeSelf());

    ASSERT_EQ(run->Until("OnLevelFailed", 3), engine::StepResult::Done);
    EXPECT_NEAR(run->time() - hit, 0.8, run->dt() + 1e-6);
    EXPECT_TRUE(run->Events("OnPlayerPositionResetted").empty()) << "a knock-out is no throw outcome";
    run->Wait(1.0);
    EXPECT_EQ(run->Events("OnLevelFailed").size(), 1u);
}

TEST(PlayerLevelScenario, StoppingOnTheBaseInsideTheRingsAddsTheInnermostTouchedRingsBonusAndHidesTheLabels) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(kTemplate));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    WithoutEnemies(run);
    PlayToSegment(run, 2);
    game::CircularMultiplierController& rings = Rings(run);
    EXPECT_EQ(rings.multiplierRings[0]->valueText->text, "+30");
    EXPECT_EQ(rings.multiplierRings[2]->valueText->text, "+10");
    EXPECT_TRUE(AllLabelsShown(rings, true));

    game::PlayerController& p = run.player();
    game::PlayerState& state = run.state();
    run.ThrowAtBarStep(kGoodThrow[kTemplate][2]);
    const int before = 12 - 3;  // +5, X2, then this segment's "-3"
    ASSERT_TRUE(run.RunUntil([&] { return !state.isPlayerMoving; }));
    EXPECT_EQ(state.throwResult, Result::onBase);
    const int bonus = rings.lastTriggeredMultiplierValue;
    EXPECT_EQ(bonus, 30) << "the good throw stops near the centre";
    EXPECT_EQ(p.Level(), before + bonus);
    EXPECT_EQ(run->Events("OnPlayerUpdateLevel").back().args, nlohmann::json::array({before + bonus}));
    EXPECT_EQ(FloatingTexts(run), std::vector<std::string>{"+30"});
    EXPECT_EQ(run->Events("OnGateTriggered").size(), 3u) << "the bonus goes through the adder path, not a gate";
    EXPECT_TRUE(AllLabelsShown(rings, false));
    EXPECT_FALSE(run.Part<game::PlayerThrowOutcome>().triggeredCircularMultiplierController());
    EXPECT_FALSE(run->State()["ringTargets"][0]["labelsShown"].get<bool>());

    // 39 is in the green band: the skin follows, with the level-up effect.
    const auto& band = *game::SkinColorController::FindBand(run.session().design()->skinColors, p.Level());
    EXPECT_EQ(p.skinColorController->currentSkinColor, band.skinColor);
    EXPECT_EQ(run->State()["player"]["skinColor"], std::string(engine::EnumName(band.skinColor)));
    EXPECT_EQ(p.skinColorController->renderers.front()->EffectiveColor(), band.skinMat);
}

TEST(PlayerLevelScenario, TheCountedRingIsTheInnermostRingWhoseVolumeTheHitBoxTouchesWhereverHeStops) {
    // Every release that ends on the last base: the bonus that counts must match the exact
    // overlap of his hit box (a box) with the rings' spheres, innermost first.
    int stopsChecked = 0;
    std::vector<int> seen;
    for (int step = kGoodThrow[kTemplate][2] - 6; step <= kGoodThrow[kTemplate][2] + 6; ++step) {
        ScenarioRun run(scenario::SavedLevelWithoutTutorial(kTemplate));
        ASSERT_TRUE(run.loaded());
        run->Frames(2);
        WithoutEnemies(run);
        PlayToSegment(run, 2);
        game::PlayerState& state = run.state();
        const game::Hitbox& hitbox = *run.Part<game::PlayerFight>().hitbox();
        game::CircularMultiplierController& rings = Rings(run);
        int counted = -1;
        auto stopped = [&] {
            if (state.isMinigame) return true;  // carried past the middle of the last base
            if (state.isPlayerMoving) return false;
            counted = rings.lastTriggeredMultiplierValue;
            return true;
        };
        run.ThrowAtBarStep(step);
        ASSERT_TRUE(run.RunUntil(stopped, 6.0));
        if (state.isMinigame || state.throwResult != Result::onBase) continue;

        // The hit box as an oriented box in world space, and each ring's sphere.
        const auto* box = hitbox.GetComponent<engine::BoxCollider>();
        const engine::Transform& t = hitbox.transform();
        const engine::Vec3 scale = t.lossyScale();
        const engine::Vec3 half = box->size * scale * 0.5f;
        const engine::Vec3 centre = t.TransformPoint(box->center);
        int expected = 0;
        for (auto it = rings.multiplierRings.rbegin(); it != rings.multiplierRings.rend(); ++it) {
            const game::CircularMultiplierZone& zone = **it;
            const auto* sphere = zone.GetComponent<engine::SphereCollider>();
            const engine::Vec3 s = zone.transform().TransformPoint(sphere->center);
            // Nearest point of the box to the sphere's centre, in the box's own axes.
            const engine::Vec3 axes[3] = {t.right(), t.up(), t.forward()};
            float d2 = 0;
            for (int a = 0; a < 3; ++a) {
                const float along = glm::dot(s - centre, axes[a]);
                const float out = std::max(std::abs(along) - half[a], 0.0f);
                d2 += out * out;
            }
            // Far from the boundary only: the engine's contact margin is not ours to test.
            const float r = sphere->radius;
            if (std::abs(std::sqrt(d2) - r) < 0.02f) { expected = -1; break; }
            if (d2 < r * r) expected = zone.value;  // inner rings visited last win
        }
        if (expected < 0) continue;
        EXPECT_EQ(counted, expected) << "release step " << step;
        seen.push_back(counted);
        ++stopsChecked;
    }
    EXPECT_GE(stopsChecked, 4);
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_GE(seen.size(), 2u) << "stops across the base reach more than one ring";
}

TEST(PlayerLevelScenario, AFallIntoTheWaterThroughTheRingsShowsTheLabelsAgainAndClearsTheTarget) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(kTemplate));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    WithoutEnemies(run);
    // Past the last base the final minigame would take the overshoot: without its start,
    // the run goes into the water.
    run->world().FindObject("StartTrigger")->SetActive(false);
    PlayToSegment(run, 2);
    game::CircularMultiplierController& rings = Rings(run);
    game::PlayerController& p = run.player();
    game::PlayerState& state = run.state();
    const int atBase = p.Level();
    run.ThrowAtBarStep(60);
    ASSERT_TRUE(run.RunUntil([&] { return state.throwResult == Result::inWater; }, 6.0));
    EXPECT_TRUE(rings.triggered);
    EXPECT_TRUE(run.Part<game::PlayerThrowOutcome>().triggeredCircularMultiplierController());
    rings.SetActiveMultipliersText(false);  // as a stop on this base would have left them
    run->Until("OnPlayerPositionResetted");
    EXPECT_FALSE(rings.triggered);
    EXPECT_TRUE(AllLabelsShown(rings, true));
    EXPECT_FALSE(run.Part<game::PlayerThrowOutcome>().triggeredCircularMultiplierController());
    EXPECT_EQ(p.Level(), atBase) << "no bonus, and the level of the last base";
}

TEST(PlayerLevelScenario, TheBodyGrowsWithTheLevelAndTheLabelRisesWithIt) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(kTemplate));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    WithoutEnemies(run);
    game::PlayerController& p = run.player();
    // The player holds the controller through a more general type, so a cast is needed to reach
    // the muscle fields, and it gives null for any other kind.
    auto* muscles = dynamic_cast<game::PlayerMuscleControllerLvlup*>(p.muscleController.Get());
    ASSERT_NE(muscles, nullptr) << "the player carries the bone driver";
    EXPECT_EQ(muscles->playerMaxMusclesLevel, 60) << "the first level's cap";
    // Level 1 after set-up: every muscle bone at 0.6 of its full scale, the body at 1.
    for (const auto& [muscle, bones] : muscles->musclesRef)
        for (const auto& bone : bones)
            EXPECT_LT(glm::length(bone->transform().localScale() - *muscles->musclesMaxScale.Find(muscle) * 0.6f), 1e-5f)
                << engine::EnumName(muscle);
    EXPECT_EQ(p.transform().localScale(), engine::Vec3(1.0f));
    const float lowLabel = p.levelText->transform().localPosition().y;
    EXPECT_NEAR(lowLabel, 0.43f, 1e-6f);

    // Calling the handler directly takes him from 1 to 1 + 59 = 60 without a throw. Half the cap
    // of 60 is 30, so the muscle amount has to stop at 1 and not go on to 2.
    p.HandleGateTriggered(GateType::adder, 59);  // level 60: past half the cap, full growth
    run->Frames(1);
    EXPECT_EQ(muscles->normalizedMuscleAmount, 1.0f);
    EXPECT_NEAR(p.transform().localScale().x, muscles->maxTransformScale, 1e-6f);
    EXPECT_NEAR(muscles->torso->transform().localScale().x, muscles->maxTorsoScale, 1e-6f);
    for (const auto& [muscle, bones] : muscles->musclesRef)
        for (const auto& bone : bones)
            EXPECT_LT(glm::length(bone->transform().localScale() - *muscles->musclesMaxScale.Find(muscle)), 1e-5f);
    // Up from 0.43 at level 1, so that the label stays clear of the larger body.
    EXPECT_NEAR(p.levelText->transform().localPosition().y, 0.5f, 1e-6f);
    // The label keeps its size on the grown body.
    EXPECT_NEAR(p.levelText->transform().localScale().x * p.transform().localScale().x, 1.0f, 1e-5f);
}

// The third level's winning line, enemies and all: on its last segment he punches an enemy
// and meets a gate a few frames later, so the punch's delayed display ends after the gate's.
// The label, the skin band and the last OnPlayerUpdateLevel must read the level he has, not
// the one from before the gate (they used to show 30 while he was at 42 until the next change).
TEST(PlayerLevelScenario, APunchJustBeforeAGateLeavesTheTrueLevelOnTheLabel) {
    ScenarioRun run(2);
    ASSERT_TRUE(run.loaded());
    ASSERT_TRUE(run->Run("frames 2; hold 0.691667; until OnPlayerPositionResetted; hold 0.708333; until OnPlayerPositionResetted;"
                         "hold 0.741667; until OnPlayerPositionResetted; hold 0.608333; until OnPlayerPositionResetted;"
                         "hold 0.875; until OnFinalMinigameTriggered 20"));
    // The case this is about: an enemy hit less than the punch delay before the last gate.
    game::PlayerController& p = run.player();
    const auto hits = run->Events("OnEnemyGetHit"), gates = run->Events("OnGateTriggered");
    ASSERT_FALSE(hits.empty());
    ASSERT_FALSE(gates.empty());
    const double delayFrames = run.state().playerConfig.punchHitDelay * 60.0;
    ASSERT_LT(double(gates.back().frame) - double(hits.back().frame), delayFrames) << "a punch within its delay before the gate";
    ASSERT_GT(gates.back().frame, hits.back().frame);
    run->Wait(0.5);
    const auto updates = run->Events("OnPlayerUpdateLevel");
    ASSERT_FALSE(updates.empty());
    EXPECT_EQ(updates.back().args[0].get<int>(), p.Level()) << "the last level shown is the true one";
    EXPECT_EQ(p.levelText->text, "<size=1.5>" + std::to_string(p.Level()) + "</size> level");
}

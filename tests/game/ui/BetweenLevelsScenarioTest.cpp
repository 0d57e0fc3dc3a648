// Between the levels, on the real content through the runner as `flexfling sim` plays it:
// gems flying to the money counter, the money banked at the end of every attempt and written
// to the save file at once, the level-completed and game-over screens with their delays and
// buttons, the level bar and the environment bar with its unlock, and a player going from
// level 1 to level 11 without restarting. The final minigame that completes a level in play
// is not part of these tests: completion is raised as the boss fight raises it
// (LevelFlow::CompleteLevel).
#include "game/scenario/ScenarioRun.h"

#include "engine/platform/Files.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/core/GameEvents.h"
#include "game/save/SaveFileCodec.h"
#include "game/feedback/SoundDirector.h"
#include "game/level/GemController.h"
#include "game/ui/EnvironmentProgressionBar.h"
#include "game/ui/GameOverUI.h"
#include "game/ui/LevelCompleted.h"
#include "game/ui/LevelProgressionBar.h"
#include "game/ui/MoneyUI.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using scenario::kGoodThrow;
using scenario::kTemplateCount;
using scenario::ScenarioRun;
using game::Environment;

namespace {

constexpr int kGemsPerSegment = 3;

// The record in the save file right now: what a killed process would come back to.
std::optional<game::PlayerData> OnDisk(ScenarioRun& run) {
    // Reads the file again at each call, at most 1 MiB of it, so a test compares what was really
    // written and not the session's record in memory.
    auto bytes = engine::Files::Read(run.session().saves()->path(), 1 << 20);
    if (!bytes) return std::nullopt;
    return game::SaveFileCodec::Decode(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
}

// Looks the component up in the current world at each call. A reference taken before a scene
// reload belongs to the former scene, so the tests call this again after clicking through a
// screen.
template <class T> T& Only(engine::HeadlessRunner& run) {
    T* c = run.world().FindFirst<T>(true);
    EXPECT_NE(c, nullptr);
    return *c;
}

// The handle is tested first, so a canvas that has been destroyed counts as not shown.
bool Shown(const engine::Handle<engine::Canvas>& canvas) { return canvas && canvas->visible(); }

// Plays segment `segment` of the level being played with throws that land on its base (a
// second, soft one after a stronger enemy's knock-back).
void PlaySegment(ScenarioRun& run, int segment) {
    // The saved level grows without bound while the tuned throws exist per template, hence the
    // remainder. The level is read at each call, so a test may complete a level and carry on with
    // the next.
    const int level = run.saved().currentLevel;
    run.PlaySegment(level % kTemplateCount, segment);
    // A fatal assertion leaves just this helper, not the test that called it; the test goes on
    // with its next statement.
    ASSERT_EQ(run.state().currentSplineIndex, segment + 1);
}

// Plays every segment, then lets the last gem icons arrive; returns the gems collected. A
// generated level (no tuned throws here; `flexfling solve` plays those) is not played: 0.
std::size_t PlayThrough(ScenarioRun& run) {
    // The trace also holds the gems of earlier levels in the same run, so the result is the
    // difference between two counts.
    const std::size_t before = run->Events("OnGemCollected").size();
    const int level = run.saved().currentLevel;
    if (level % kTemplateCount >= scenario::kTunedTemplateCount) return 0;
    for (std::size_t s = 0; s < kGoodThrow[level % kTemplateCount].size(); ++s) PlaySegment(run, int(s));
    // An icon flies for one second and its gem counts on arrival. The wait is slightly longer, so
    // the caller can complete the level with the last gems already in the total.
    run->Wait(1.05);
    return run->Events("OnGemCollected").size() - before;
}

// The expected counterpart of PlayThrough: one good throw per segment times three gems, so a
// template with four throws would give 12. It returns 0 for the same levels that PlayThrough
// skips.
std::size_t GemsOf(int savedLevel) {
    const int t = savedLevel % kTemplateCount;
    return t < scenario::kTunedTemplateCount ? kGoodThrow[t].size() * kGemsPerSegment : 0;
}

}  // namespace

// ---------------------------------------------------------------- gems and money

TEST(MoneyScenario, GemsFlyToTheCounterAndCountOnArrival) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(0));
    ASSERT_TRUE(run.loaded());
    run.saved().currentMoney = 10;  // before the counter is made: the next scene shows it
    run->Frames(2);
    auto& money = Only<game::MoneyUI>(*run);
    ASSERT_TRUE(Shown(money.canvas));
    EXPECT_EQ(money.moneyCounter->text, "0") << "the counter of this scene was made before the change";

    run.ThrowAtBarStep(kGoodThrow[0][0]);
    ASSERT_EQ(run->Until("OnGemCollected", 5), engine::StepResult::Done);
    // Kept as a copy, since the run is stepped further and the event's time and position are still
    // needed below.
    const engine::TraceEvent first = run->Events("OnGemCollected").front();
    auto* gem = run->world().FindObject("Gem0_0");
    ASSERT_TRUE(gem);
    EXPECT_FALSE(gem->activeSelf()) << "a collected gem is gone";
    EXPECT_NEAR(first.args[0][0].get<float>(), gem->transform().position().x, 1e-3f) << "the root's position is sent";
    EXPECT_NEAR(first.args[0][1].get<float>(), gem->transform().position().y, 1e-3f);
    EXPECT_EQ(money.iconsInFlight(), 1);
    EXPECT_EQ(money.moneyEarned, 0) << "not counted while it flies";

    // Just before and just after its second of flight.
    run->RunUntilTime(first.time + 1.0 - 2 * run->dt());
    // Two steps before the full second nothing may have counted; checking two steps to either side
    // leaves room for rounding to the fixed step.
    EXPECT_EQ(Only<game::MoneyUI>(*run).moneyEarned, 0);
    run->RunUntilTime(first.time + 1.0 + 2 * run->dt());
    // At least one and not exactly one, because another gem of the same throw may arrive within
    // these few steps.
    EXPECT_GE(money.moneyEarned, 1);
    ASSERT_EQ(run->Until("OnPlayerPositionResetted", 10), engine::StepResult::Done);
    // The player can be back at his place before the last icon has landed, so its second is waited
    // out before the exact count.
    run->Wait(1.05);
    EXPECT_EQ(money.moneyEarned, 3);
    EXPECT_EQ(money.iconsInFlight(), 0);
    EXPECT_EQ(money.moneyCounter->text, "3") << "the scene's starting money (0) plus the arrivals";
}

TEST(MoneyScenario, TheFlyingIconStartsAtTheGemOnScreenAndEndsOnTheCounterIcon) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(0));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    auto& money = Only<game::MoneyUI>(*run);
    run.ThrowAtBarStep(kGoodThrow[0][0]);
    ASSERT_EQ(run->Until("OnGemCollected", 5), engine::StepResult::Done);
    // Collects the flying icons from the counter's children. The child that holds the counter's
    // own icon is left out, so its name cannot make it count as one in flight.
    std::vector<engine::Object*> icons;
    for (engine::Object* child : money.object().children())
        if (child->name() == "GemIcon" && child != money.gemIcon->parent()) icons.push_back(child);
    ASSERT_EQ(icons.size(), 1u);
    engine::Object* icon = icons.front();
    // The bound lies a little under 2 because the icon may already have begun to shrink in the
    // step that raised the event.
    EXPECT_GT(icon->transform().localScale().x, 1.9f) << "launched at twice its size";
    const engine::Vec3 start = icon->transform().position();
    EXPECT_GT(start.y, 0.0f);
    EXPECT_LT(start.y, 960.0f * 0.9f) << "from the gem's place on screen, below the counter";
    // The icon is destroyed during the waits below. The handle reports that, where the raw pointer
    // would be left dangling.
    engine::ObjectHandle handle(*icon);
    run->Wait(0.5);
    ASSERT_TRUE(handle);
    const engine::Vec3 middle = handle->transform().position();
    const engine::Vec3 goal = money.gemIcon->transform().position();
    EXPECT_LT(glm::distance(middle, goal), glm::distance(start, goal)) << "on its way";
    EXPECT_LT(handle->transform().localScale().x, 1.9f);
    // With the half second above this makes 1.05 s, just past the one second of flight.
    run->Wait(0.55);
    EXPECT_FALSE(handle) << "destroyed on arrival";
}

TEST(MoneyScenario, CompletingBanksTheAttemptAndTheNextLevelStartsFromTheNewTotal) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(0));
    ASSERT_TRUE(run.loaded());
    // The bank adds the attempt to this amount at the end: 7 saved plus 3 earned gives the 10
    // expected below.
    run.saved().currentMoney = 7;
    run->Frames(2);
    PlaySegment(run, 0);  // the first segment's three gems
    run->Wait(1.05);
    ASSERT_EQ(Only<game::MoneyUI>(*run).moneyEarned, 3);

    // The record and the file are both checked before another frame is run, so the saving has to
    // happen inside this call and not with the screen that follows.
    run.flow().CompleteLevel();
    EXPECT_EQ(run.saved().currentMoney, 10);
    EXPECT_EQ(run.saved().currentLevel, scenario::SavedLevelWithoutTutorial(0) + 1);
    std::optional<game::PlayerData> disk = OnDisk(run);
    ASSERT_TRUE(disk) << "written at the end of the attempt";
    EXPECT_EQ(disk->currentMoney, 10) << "a process killed now keeps the money";
    EXPECT_EQ(disk->currentLevel, scenario::SavedLevelWithoutTutorial(0) + 1);

    // The button stays inactive until the screen appears after 0.5 s, and clicking it earlier
    // fails.
    run->Wait(0.6);
    ASSERT_TRUE(run->Run("click NextButton")) << (run->notes().empty() ? "" : run->notes().back());
    run->Frames(2);
    // Looked up again because the click loaded a new scene with its own counter; the total moves
    // into its starting text while the earnings begin at 0.
    auto& next = Only<game::MoneyUI>(*run);
    EXPECT_EQ(next.moneyCounter->text, "10");
    EXPECT_EQ(next.moneyEarned, 0) << "a fresh attempt";
    EXPECT_EQ(run->Events("OnLevelGenerated").back().args[0], "Level02") << "the next level is played";
}

TEST(MoneyScenario, FailingBanksTheAttemptToo) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(0));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    // Three short throws on the first segment: its gems, then the collapse under the player.
    ASSERT_TRUE(run->Run("throw 0; until OnPlayerPositionResetted; throw 0; until OnPlayerPositionResetted; "
                         "throw 0; until OnLevelFailed 10"));
    // The third gem's icon is still flying when he reaches the water: it shows on arrival
    // but is not banked (AGemStillFlyingAtTheEndShowsOnArrivalButIsNotBanked).
    EXPECT_EQ(run.saved().currentMoney, 2);
    EXPECT_EQ(run.saved().currentLevel, scenario::SavedLevelWithoutTutorial(0)) << "a failure does not advance";
    ASSERT_TRUE(OnDisk(run));
    EXPECT_EQ(OnDisk(run)->currentMoney, 2);
    // The game-over screen takes a full second to appear, longer than the completed one, so the
    // retry click has to wait for it.
    run->Wait(1.05);
    ASSERT_TRUE(run->Run("click RetryButton"));
    run->Frames(2);
    EXPECT_EQ(Only<game::MoneyUI>(*run).moneyCounter->text, "2");
    EXPECT_EQ(run->Events("OnLevelGenerated").back().args[0], "Level01") << "the same level again";
}

TEST(MoneyScenario, AGemStillFlyingAtTheEndShowsOnArrivalButIsNotBanked) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(0));
    ASSERT_TRUE(run.loaded());
    run.saved().currentMoney = 20;
    // The counter takes its starting amount when its scene is made, so the change to the saved
    // money needs a reload to be seen.
    run->world().LoadScene(run->world().activeScene());  // a counter that starts from 20
    run->Frames(3);
    auto& money = Only<game::MoneyUI>(*run);
    ASSERT_EQ(money.moneyCounter->text, "20");
    run.ThrowAtBarStep(kGoodThrow[0][0]);
    ASSERT_EQ(run->Until("OnGemCollected", 5), engine::StepResult::Done);
    const double first = run->time();
    ASSERT_EQ(run->Until("OnGemCollected", 5), engine::StepResult::Done);
    run->RunUntilTime(first + 1.0 + 2 * run->dt());  // the first has arrived, the second still flies
    // A snapshot, because moneyEarned keeps rising as later icons land while the banked amount
    // must stay at this value.
    const int counted = money.moneyEarned;
    ASSERT_GE(counted, 1);
    ASSERT_GE(money.iconsInFlight(), 1);
    run.flow().FailLevel();
    EXPECT_EQ(run.saved().currentMoney, 20 + counted) << "only what reached the counter is banked";
    run->Wait(1.05);
    EXPECT_GT(money.moneyEarned, counted) << "the late icon still counts on the counter";
    // The counter must add to the amount its scene started from, not to the banked record. With 1
    // counted at the end and 2 in total it reads 22; adding to the banked 21 would count the first
    // gem again and read 23.
    EXPECT_EQ(money.moneyCounter->text, std::to_string(20 + money.moneyEarned))
        << "shown once, though the attempt was banked";
    EXPECT_EQ(run.saved().currentMoney, 20 + counted);
}

TEST(MoneyScenario, WithNoGemTheEndBanksNothing) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(0));
    ASSERT_TRUE(run.loaded());
    run.saved().currentMoney = 5;
    run->Frames(2);
    run.flow().CompleteLevel();
    EXPECT_EQ(run.saved().currentMoney, 5);
}

TEST(MoneyScenario, AnIconInFlightWhenTheSceneReloadsCountsNowhere) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(0));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    run.ThrowAtBarStep(kGoodThrow[0][0]);
    ASSERT_EQ(run->Until("OnGemCollected", 5), engine::StepResult::Done);
    run.flow().CompleteLevel();
    // The gem was collected but its icon has not arrived, so the attempt is still worth 0 when it
    // is banked.
    EXPECT_EQ(run.saved().currentMoney, 0);
    // Long enough for the screen at 0.5 s and short enough to reload before the icon lands at 1 s.
    run->Wait(0.55);
    ASSERT_TRUE(run->Run("click NextButton"));  // before the icon's second is up
    // Runs past the moment at which the old icon would have landed, so a late arrival would show
    // up in the new counter or in the record.
    run->Wait(1.0);
    EXPECT_EQ(Only<game::MoneyUI>(*run).moneyEarned, 0);
    EXPECT_EQ(Only<game::MoneyUI>(*run).moneyCounter->text, "0");
    EXPECT_EQ(run.saved().currentMoney, 0);
}

TEST(GemScenario, AGemTakenOnAThrowIntoTheWaterStaysTaken) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(0));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    // This throw passes the first segment's gems and ends in the water, after which the player is
    // put back on the same segment.
    ASSERT_TRUE(run->Run("throw 1; until OnPlayerHitWater 10; until OnPlayerPositionResetted 10"));
    EXPECT_EQ(run.state().currentSplineIndex, 0) << "back at the segment's start";
    for (const char* name : {"Gem0_0", "Gem0_1", "Gem0_2"}) {
        auto* gem = run->world().FindObject(name);
        ASSERT_TRUE(gem);
        EXPECT_FALSE(gem->activeSelf()) << name;
    }
    // Three events for three gems: none was raised twice on the way.
    EXPECT_EQ(run->Events("OnGemCollected").size(), 3u);
}

TEST(GemScenario, AGemDisappearsEvenWhenNobodyListens) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(0));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    run->world().Destroy(Only<game::MoneyUI>(*run).object());
    run->world().Destroy(Only<game::SoundDirector>(*run).object());  // the gem's chime listens too
    // Lets the two removals take effect, so their listeners are gone before the check that the
    // list is empty.
    run->Frames(1);
    ASSERT_TRUE(game::GameEvents::OnGemCollected.empty());
    run.ThrowAtBarStep(kGoodThrow[0][0]);
    run->Until("OnPlayerPositionResetted", 10);
    EXPECT_FALSE(run->world().FindObject("Gem0_0")->activeSelf());
    // The trace holds what was raised, not what was touched. Other tests that count OnGemCollected
    // therefore depend on the scene having a listener for it.
    EXPECT_TRUE(run->Events("OnGemCollected").empty()) << "nothing raised without a listener";
}

// ---------------------------------------------------------------- end screens

TEST(EndScreenScenario, CompletedShowsItsTextsAtOnceAndTheScreenHalfASecondLater) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(0));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    PlaySegment(run, 0);
    run->Wait(1.05);
    auto& screen = Only<game::LevelCompleted>(*run);
    EXPECT_FALSE(Shown(screen.canvas));
    EXPECT_FALSE(screen.nextButton->activeSelf());
    run.flow().CompleteLevel();
    // The texts are filled in during the completion itself, while the canvas is still hidden, so
    // they are ready when it appears.
    EXPECT_EQ(screen.currentLevelText->text, game::LevelCompleted::LevelText(scenario::SavedLevelWithoutTutorial(0)));
    EXPECT_EQ(screen.moneyEarnedText->text, "+3");
    // Read before the run is stepped again, so the half second is measured from the completion.
    const double raised = run->time();
    run->RunUntilTime(raised + 0.5 - 2 * run->dt());
    EXPECT_FALSE(Shown(screen.canvas));
    EXPECT_FALSE(run->Run("click NextButton")) << "not clickable while hidden";
    run->RunUntilTime(raised + 0.5 + 2 * run->dt());
    EXPECT_TRUE(Shown(screen.canvas));
    EXPECT_TRUE(screen.nextButton->activeSelf());
    EXPECT_TRUE(screen.levelCompletedParticle->activeSelf()) << "the celebration plays";
    EXPECT_FALSE(Shown(Only<game::GameOverUI>(*run).canvas));
}

TEST(EndScreenScenario, CompletingTheLastCountableLevelShowsItAndPlaysItAgain) {
    // The highest level the record can hold. Its label is one higher, 2147483648, which does not
    // fit in 32 signed bits, and the saved level stays where it is instead of wrapping to a
    // negative one.
    ScenarioRun run(INT32_MAX);
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    run.flow().CompleteLevel();
    auto& screen = Only<game::LevelCompleted>(*run);
    EXPECT_EQ(screen.currentLevelText->text, "Level 2147483648\nCompleted");
    run->Wait(2.0);
    EXPECT_TRUE(Shown(screen.canvas));
    EXPECT_EQ(run.saved().currentLevel, INT32_MAX);
    EXPECT_EQ(OnDisk(run)->currentLevel, INT32_MAX);
    // Next works here as usual, but with the level unchanged it leads to the same one.
    ASSERT_TRUE(run->Run("click NextButton"));
    run->Frames(2);
    EXPECT_EQ(run.saved().currentLevel, INT32_MAX);
}

TEST(EndScreenScenario, TheFirstLevelReadsAsLevelOne) {
    // Saved levels count from 0 and shown ones from 1, so 10 reads as Level 11.
    EXPECT_EQ(game::LevelCompleted::LevelText(0), "Level 1\nCompleted");
    EXPECT_EQ(game::LevelCompleted::LevelText(10), "Level 11\nCompleted");
}

TEST(EndScreenScenario, GameOverShowsOneSecondAfterTheFailureAndRetryPlaysTheSameLevel) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(1));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    auto& screen = Only<game::GameOverUI>(*run);
    run.flow().FailLevel();
    const double raised = run->time();
    run->RunUntilTime(raised + 1.0 - 2 * run->dt());
    EXPECT_FALSE(Shown(screen.canvas));
    run->RunUntilTime(raised + 1.0 + 2 * run->dt());
    EXPECT_TRUE(Shown(screen.canvas));
    EXPECT_FALSE(Shown(Only<game::LevelCompleted>(*run).canvas));
    ASSERT_TRUE(run->Run("click RetryButton"));
    run->Frames(2);
    EXPECT_EQ(run.saved().currentLevel, scenario::SavedLevelWithoutTutorial(1));
    EXPECT_EQ(run->Events("OnLevelGenerated").back().args[0], "Level02");
    EXPECT_FALSE(Shown(Only<game::GameOverUI>(*run).canvas)) << "the new scene starts without it";
}

TEST(EndScreenScenario, WithTheEnvironmentBarInactiveNextShowsAndTheBarIsNotAdvanced) {
    // Level 9 closes a group of ten, so with the bar active its completion would unlock a world;
    // this is the case where skipping the bar makes a difference.
    ScenarioRun run(9);
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    auto& screen = Only<game::LevelCompleted>(*run);
    // Done after the first frames, when the scene is already set up; the completion has to look at
    // the bar's state at that time.
    screen.environmentProgressionBar->object().SetActive(false);
    screen.moneyEarnedText = nullptr;  // and with no earnings label nothing fails
    run.flow().CompleteLevel();
    run->Wait(0.6);
    EXPECT_TRUE(screen.nextButton->activeSelf());
    EXPECT_TRUE(run.saved().environmentsUnlocked->empty()) << "the last level of the group unlocked nothing";
}

TEST(EndScreenScenario, ClickNeedsAVisibleButton) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(0));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    // A failed step ends the script, so the frames step behind it is the one reported as not run.
    EXPECT_FALSE(run->Run("click RetryButton; frames 5"));
    ASSERT_FALSE(run->notes().empty());
    EXPECT_NE(run->notes().back().find("button 'RetryButton' is hidden (1 later step not run)"), std::string::npos)
        << run->notes().back();
    EXPECT_FALSE(run->Run("click Nothing"));
    EXPECT_NE(run->notes().back().find("no button named 'Nothing'"), std::string::npos) << run->notes().back();
    // A name is quoted as every outside input is: the terminal sees no escape, and 200,000
    // escape sequences make a line, not 800 KB.
    std::string hostile = "\x1b]0;owned\x07";
    // Each round adds four bytes, 800,000 in all, behind a title sequence that ends in a bell
    // character.
    for (int i = 0; i < 200000; ++i) hostile += "\x1b[2J";
    // The step is built by hand instead of being parsed from a script, so the name reaches the
    // click exactly as given.
    std::vector<engine::Step> steps(1);
    steps[0].kind = engine::Step::Kind::Click;
    steps[0].name = hostile;
    steps[0].text = "click";
    EXPECT_FALSE(run->RunSteps(steps));
    const std::string& note = run->notes().back();
    // The note holds the start of the name, cut short, and a little text around it.
    EXPECT_LT(note.size(), 400u);
    EXPECT_EQ(note.find('\x1b'), std::string::npos) << "escaped";
    EXPECT_EQ(note.find('\x07'), std::string::npos) << "escaped";
    // Control bytes appear as their hexadecimal text, so the name can still be recognised in the
    // message.
    EXPECT_NE(note.find("no button named '\\x1b]0;owned\\x07"), std::string::npos) << note.substr(0, 200);
}

TEST(EndScreenScenario, ADoubleTapReloadsOnce) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(0));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    run.flow().CompleteLevel();
    run->Wait(0.6);
    auto& screen = Only<game::LevelCompleted>(*run);
    // Drops the level generation of the first scene, so the count at the end covers what the taps
    // caused.
    run->ClearTrace();
    // The first request is accepted; the button and the second call come before any frame has run,
    // and are refused while it is pending.
    EXPECT_TRUE(run.flow().Reload());
    screen.NextButton();  // the second tap of the same frame
    EXPECT_FALSE(run.flow().Reload());
    run->Frames(3);
    EXPECT_EQ(run->Events("OnLevelGenerated").size(), 1u);
    EXPECT_EQ(run.saved().currentLevel, scenario::SavedLevelWithoutTutorial(0) + 1) << "advanced once, by the completion";
}

// ---------------------------------------------------------------- the level bar

TEST(LevelBarScenario, TheBarShowsTheGroupOfFiveFromTheSavedLevelWithTheCurrentOneMarked) {
    struct Case {
        int saved;
        std::vector<std::string> labels;
        int done;  // markers shown done, from the first
        float fill;
    };
    // A group starts at the saved level less its remainder by five, and the fill runs over the
    // four gaps between five markers. Saved level 7 gives start 5, labels 6 to 10, two markers
    // done and a fill of 2/4. INT32_MAX also leaves remainder 2, and its labels need more than 32
    // bits.
    const Case cases[] = {{0, {"1", "2", "3", "4", "5"}, 0, 0.0f},
                          {4, {"1", "2", "3", "4", "5"}, 4, 1.0f},
                          {5, {"6", "7", "8", "9", "10"}, 0, 0.0f},
                          {7, {"6", "7", "8", "9", "10"}, 2, 0.5f},
                          // The last level the record counts: its group runs past it.
                          {INT32_MAX, {"2147483646", "2147483647", "2147483648", "2147483649", "2147483650"}, 2, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("saved level " + std::to_string(c.saved));
        ScenarioRun run(c.saved);
        ASSERT_TRUE(run.loaded());
        auto& bar = Only<game::LevelProgressionBar>(*run);
        ASSERT_EQ(bar.levelsText.size(), 5u);
        ASSERT_EQ(bar.levelsCurrent.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(bar.levelsText[i]->text, c.labels[i]);
            // A marker is done, current or locked, and the first one not done is the current one.
            // No case has more than four done, so there is one current marker in each.
            const bool done = int(i) < c.done, current = int(i) == c.done;
            EXPECT_EQ(bar.levelsFill[i]->activeSelf(), done) << "marker " << i;
            EXPECT_EQ(bar.levelsCurrent[i]->activeSelf(), current) << "marker " << i;
            EXPECT_EQ(bar.levelsText[i]->color, done      ? engine::Color(1, 1, 1, 1)
                                                : current ? bar.levelTextCurrentColor
                                                          : bar.levelTextLockedColor);
        }
        EXPECT_FLOAT_EQ(bar.progressionBarFill->fillAmount(), c.fill);
        ASSERT_EQ(bar.levelTitle.size(), 2u) << "the label and its shadow";
        // The label behind the done markers is the level being played: saved level 7 has two done
        // and reads LEVEL 8.
        for (const auto& title : bar.levelTitle) EXPECT_EQ(title->text, "LEVEL " + c.labels[c.done]);
    }
}

TEST(LevelBarScenario, TheToolAnimationMarksOneMoreLevelAndStopsAtAFullBar) {
    ScenarioRun run(4);  // the last level of the first group of five
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    auto& bar = Only<game::LevelProgressionBar>(*run);
    bar.AnimateProgressionBar(4);
    // The two waits enclose the change of the marker, which comes later than 0.15 s and by 0.25 s
    // after the call.
    run->Wait(0.15);
    EXPECT_FALSE(bar.levelsFill[4]->activeSelf());
    EXPECT_TRUE(bar.levelsCurrent[4]->activeSelf());
    run->Wait(0.1);
    EXPECT_TRUE(bar.levelsFill[4]->activeSelf());
    EXPECT_FALSE(bar.levelsCurrent[4]->activeSelf()) << "done, no longer current";
    run->Wait(0.7);
    // One level more than index 4 is five steps over four gaps, 1.25, which the image limits to 1.
    EXPECT_FLOAT_EQ(bar.progressionBarFill->fillAmount(), 1.0f) << "1.25 asked, the image shows a full bar";
}

// ---------------------------------------------------------------- the environment bar

namespace {
// Counts the marks that are switched on, wherever they are in the row.
int MarksSet(const game::EnvironmentProgressionBar& bar) {
    int n = 0;
    for (const auto& m : bar.levelsFilledImage) n += m->activeSelf() ? 1 : 0;
    return n;
}
// Index 0 is the bonus halfway through the group and 1 the one at its end. The gem must be hidden
// and the checkmark shown, so a bonus with both or neither visible does not pass.
bool Checked(const game::EnvironmentProgressionBar& bar, int k) {
    return !bar.bonusGemsImages[std::size_t(k)]->activeSelf() && bar.bonusCheckmarkImages[std::size_t(k)]->activeSelf();
}
}  // namespace

TEST(EnvironmentScenario, SetUpAndAdvancedFromTheSavedLevel) {
    struct Case {
        int saved;
        int currentPicture, nextPicture;
        int marksBefore, marksAfter;
        bool halfBefore, halfAfter, fullAfter;
    };
    // Ten levels make a group: the quotient picks the picture and the remainder is the number of
    // marks. Level 17 shows picture 1 with 7 marks, and 8 after completion. The halfway bonus
    // needs 5 marks, so level 4 gains it by completing while 17 has it from the start.
    const Case cases[] = {
        {0, 0, 1, 0, 1, false, false, false},
        {4, 0, 1, 4, 5, false, true, false},
        {10, 1, 2, 0, 1, false, false, false},
        {17, 1, 2, 7, 8, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("saved level " + std::to_string(c.saved));
        ScenarioRun run(c.saved);
        ASSERT_TRUE(run.loaded());
        run->Frames(2);
        auto& bar = Only<game::EnvironmentProgressionBar>(*run);
        EXPECT_EQ(bar.currentEnvImage->picture, bar.enviromentsSprites[std::size_t(c.currentPicture)]);
        EXPECT_EQ(bar.nextEnvImage->picture, bar.enviromentsSprites[std::size_t(c.nextPicture)]);
        EXPECT_EQ(bar.newUnlockedEnviromentIndex, c.nextPicture);
        EXPECT_EQ(MarksSet(bar), c.marksBefore);
        EXPECT_EQ(Checked(bar, 0), c.halfBefore);
        run.flow().CompleteLevel();
        run->Wait(0.75);  // the screen after 0.5 s, the mark 0.2 s later
        EXPECT_EQ(MarksSet(bar), c.marksAfter);
        EXPECT_EQ(Checked(bar, 0), c.halfAfter);
        EXPECT_EQ(Checked(bar, 1), c.fullAfter);
        // None of these levels is the tenth of its group, so the panel stays away and the normal
        // button is offered.
        EXPECT_FALSE(bar.envUnlockedContainer->activeSelf());
        EXPECT_TRUE(Only<game::LevelCompleted>(*run).nextButton->activeSelf());
    }
}

TEST(EnvironmentScenario, TheLastLevelOfTheGroupUnlocksTheNextWorldWithItsPanel) {
    ScenarioRun run(9);
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    auto& bar = Only<game::EnvironmentProgressionBar>(*run);
    // With no list at all, the completion has to create one before it can add the unlocked world.
    run.saved().environmentsUnlocked.reset();  // a record written before any unlock
    run.flow().CompleteLevel();
    // Decided and written with the completion: a game ended before the screen keeps it.
    ASSERT_TRUE(run.saved().environmentsUnlocked);
    EXPECT_EQ(*run.saved().environmentsUnlocked, std::vector<Environment>{Environment::desertOfPower});
    ASSERT_TRUE(OnDisk(run));
    EXPECT_EQ(OnDisk(run)->currentLevel, 10);
    EXPECT_EQ(OnDisk(run)->environmentsUnlocked, run.saved().environmentsUnlocked) << "the completion's save holds the unlock";
    EXPECT_FALSE(bar.envUnlockedContainer->activeSelf()) << "the screen shows it 0.5 s later";
    // The screen has appeared by now but the mark has not, so the steps at 0.5 s and 0.7 s can be
    // told apart.
    run->Wait(0.55);
    // The screen presents an unlock that was decided earlier; showing it must not add the world a
    // second time.
    EXPECT_EQ(*run.saved().environmentsUnlocked, std::vector<Environment>{Environment::desertOfPower}) << "not twice";
    EXPECT_EQ(bar.envUnlockedPanelImage->picture, "env_desert_of_power");
    EXPECT_EQ(bar.envUnlockePanelLabel->text, "Desert of Power");
    EXPECT_FALSE(bar.envUnlockedContainer->activeSelf()) << "the panel comes with the mark, 0.2 s later";
    run->Wait(0.25);
    EXPECT_TRUE(bar.envUnlockedContainer->activeSelf());
    EXPECT_EQ(MarksSet(bar), 10);
    EXPECT_TRUE(Checked(bar, 0));
    EXPECT_TRUE(Checked(bar, 1));
    EXPECT_FALSE(Only<game::LevelCompleted>(*run).nextButton->activeSelf()) << "the panel's button instead";
    // The ordinary button stays unusable, so the player can leave just through the panel.
    EXPECT_FALSE(run->Run("click NextButton"));
    ASSERT_TRUE(run->Run("click EnvNextButton"));
    run->Frames(2);
    auto& next = Only<game::EnvironmentProgressionBar>(*run);
    EXPECT_EQ(next.currentEnvImage->picture, "env_desert_of_power") << "the next scene is in the new world";
    EXPECT_EQ(next.nextEnvImage->picture, "env_forest_of_might");
    // The saved level is now 10, whose remainder by ten is 0, so the new group starts without
    // marks.
    EXPECT_EQ(MarksSet(next), 0);
}

TEST(EnvironmentScenario, WithThreePicturesTheWorldsWrapAndEachUnlocksOnce) {
    ScenarioRun run(29);
    ASSERT_TRUE(run.loaded());
    run.saved().environmentsUnlocked = std::vector<Environment>{Environment::desertOfPower, Environment::forsetOfMight};
    run->Frames(2);
    // Level 29 is in group 2, and the next index, 3, wraps to 0 with three pictures. That world is
    // not in the list set above, so it can still be unlocked.
    EXPECT_EQ(Only<game::EnvironmentProgressionBar>(*run).newUnlockedEnviromentIndex, 0);
    run.flow().CompleteLevel();
    run->Wait(0.8);
    EXPECT_EQ(*run.saved().environmentsUnlocked,
              (std::vector<Environment>{Environment::desertOfPower, Environment::forsetOfMight, Environment::punchIslands}));
    EXPECT_TRUE(Only<game::EnvironmentProgressionBar>(*run).envUnlockedContainer->activeSelf());

    // Level 39 closes the group of world 3, whose next world (1) is listed already.
    run->world().LoadScene(run->world().activeScene());
    // Set before the frames in which the new scene starts, because the bar works out its worlds
    // from the saved level at that point.
    run.saved().currentLevel = 39;
    run->Frames(2);
    auto& bar = Only<game::EnvironmentProgressionBar>(*run);
    // Group 3 wraps to picture 0, so the next one is (3 + 1) % 3 = 1.
    EXPECT_EQ(bar.newUnlockedEnviromentIndex, 1);
    run.flow().CompleteLevel();
    run->Wait(0.8);
    EXPECT_EQ(run.saved().environmentsUnlocked->size(), 3u);
    EXPECT_FALSE(bar.envUnlockedContainer->activeSelf()) << "no panel";
    EXPECT_EQ(MarksSet(bar), 10) << "the marks still fill";
    // Without a panel there is no panel button, so the normal one has to be there or the player
    // would be stuck on this screen.
    EXPECT_TRUE(Only<game::LevelCompleted>(*run).nextButton->activeSelf());
}

// ---------------------------------------------------------------- level after level

TEST(ProgressionScenario, LevelsOneToElevenInOneRunThroughTheScreens) {
    ScenarioRun run(std::nullopt);  // a first run: the authored record, level 0
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    std::size_t collected = 0;
    for (int level = 0; level < 11; ++level) {
        SCOPED_TRACE("level index " + std::to_string(level));
        ASSERT_EQ(run.saved().currentLevel, level);
        // Checked at the start of each round, so a total lost or counted twice by the previous
        // reload shows up at the level where it happened.
        ASSERT_EQ(Only<game::MoneyUI>(*run).moneyCounter->text, std::to_string(collected)) << "the counter starts at the saved money";
        const std::size_t gems = PlayThrough(run);
        // For a level without tuned throws both sides are 0, and the round tests the screens and
        // saving alone.
        EXPECT_EQ(gems, GemsOf(level)) << "every gem on the good line is collected";
        collected += gems;
        run.flow().CompleteLevel();
        // What a process killed right now would find.
        std::optional<game::PlayerData> disk = OnDisk(run);
        ASSERT_TRUE(disk);
        EXPECT_EQ(disk->currentLevel, level + 1);
        EXPECT_EQ(disk->currentMoney, int(collected));
        // Covers the screen at 0.5 s and the mark at 0.7 s, which is also when the unlock panel
        // and its button appear.
        run->Wait(0.75);
        // Index 9 is the tenth level. Its panel replaces NextButton, so this round has to leave
        // through the other button.
        const bool unlock = level == 9;
        ASSERT_TRUE(run->Run(unlock ? "click EnvNextButton" : "click NextButton"))
            << (run->notes().empty() ? "" : run->notes().back());
        run->Frames(2);
    }
    EXPECT_EQ(run.saved().currentLevel, 11);
    EXPECT_EQ(run.saved().currentMoney, int(collected));
    // Eleven completions cross one group boundary, from 9 to 10, hence a single world.
    EXPECT_EQ(*run.saved().environmentsUnlocked, std::vector<Environment>{Environment::desertOfPower});
    std::optional<game::PlayerData> disk = OnDisk(run);
    ASSERT_TRUE(disk);
    // Compares the whole record, so a field changed in memory after the last save would be noticed
    // too.
    EXPECT_EQ(*disk, run.saved()) << "written before the last reload";
    // Saved level 11 belongs to the group that starts at 10, whose first label is 11.
    EXPECT_EQ(Only<game::LevelProgressionBar>(*run).levelsText[0]->text, "11") << "the third group of five";
}

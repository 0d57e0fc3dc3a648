// The sound director on the real level: which event plays which cue, the footsteps' pace,
// the pause, the music per environment, and the player's switches.
#include "app/common/LevelRun.h"
#include "engine/anim/Animator.h"
#include "engine/platform/Files.h"
#include "engine/scene/World.h"
#include "game/character/EnemyController.h"
#include "game/character/Fsm.h"
#include "game/character/PoseDriver.h"
#include "game/core/GameEvents.h"
#include "game/flow/LevelFlow.h"
#include "game/session/Session.h"
#include "game/feedback/GameSettings.h"
#include "engine/ui/UiImage.h"
#include "game/feedback/SettingsPanel.h"
#include "game/feedback/SoundDirector.h"
#include "game/level/FinalMinigame.h"
#include "game/scenario/ScenarioRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using scenario::kGoodThrow;

// A headless run over a data directory the test may fill first (the settings file).
class SoundRun {
public:
    explicit SoundRun(int savedLevel, const std::string& settingsFile = "") {
        // The settings must be on disk before the runner loads the level. The unnamed stream
        // closes at the end of this statement, so the text is complete by then.
        if (!settingsFile.empty()) std::ofstream(data_ / game::GameSettingsFile::kFileName) << settingsFile;
        game::SessionOptions session;
        session.savedLevel = savedLevel;
        runner_ = std::make_unique<engine::HeadlessRunner>(
            app::LevelRunnerSettings(std::filesystem::path(FF_SOURCE_DIR) / "content", data_.path(), std::move(session)));
        EXPECT_TRUE(runner_->Load());
        // After these two frames the music has started, so its line is the first "sound" line a
        // test finds in the trace.
        runner_->Frames(2);
    }
    // The runner goes before the data directory it was given. The order of the members gives the
    // same result, since they are destroyed in reverse, so data_ has to stay declared before
    // runner_.
    ~SoundRun() { runner_.reset(); }
    SoundRun(const SoundRun&) = delete;
    SoundRun& operator=(const SoundRun&) = delete;
    engine::HeadlessRunner* operator->() { return runner_.get(); }
    const testsupport::TempDir& data() const { return data_; }

    // The "sound" lines that start a voice, as "clip" strings, from trace position `from`.
    std::vector<std::string> Played(std::size_t from = 0) const {
        std::vector<std::string> out;
        const auto& t = runner_->trace();
        for (std::size_t i = from; i < t.size(); ++i)
            if (t[i].event == "sound" && (t[i].args[0] == "play" || t[i].args[0] == "loop")) out.push_back(t[i].args[1]);
        return out;
    }
    std::size_t Count(const std::string& event) const { return runner_->Events(event).size(); }
    // The length of the trace is the position of the next line, so a mark taken before an action
    // and passed to Played leaves out what came earlier.
    std::size_t mark() const { return runner_->trace().size(); }
    game::PlayerController& player() { return *runner_->world().FindFirst<game::PlayerController>(); }
    game::PlayerState& state() { return *runner_->world().FindFirst<game::PlayerState>(); }
    engine::Animator& animator() { return *player().GetComponentInChildren<engine::Animator>(); }
    game::SoundDirector& director() { return *runner_->world().FindFirst<game::SoundDirector>(); }

private:
    testsupport::TempDir data_;
    std::unique_ptr<engine::HeadlessRunner> runner_;
};

TEST(SoundScenario, EachRaisedEventPlaysItsCue) {
    SoundRun run(3);
    struct Case {
        const char* what;
        std::function<void(SoundRun&)> raise;
        std::vector<std::string> clips;
        bool pulse = false;
    } cases[] = {
        // A punch sounds when the blow lands, the player's punch delay after its trigger (first,
        // before the water below sends him back over the path).
        {"right punch", [](SoundRun& r) { r.animator().SetTrigger("punchR"); r->Wait(r.state().playerConfig.punchHitDelay); }, {"punch_a"}, true},
        {"left punch", [](SoundRun& r) { r.animator().SetTrigger("punchL"); r->Wait(r.state().playerConfig.punchHitDelay); }, {"punch_b"}, true},
        {"gem", [](SoundRun&) { game::GameEvents::OnGemCollected.Raise({0, 0, 0}); }, {"gem"}},
        {"adder gate", [](SoundRun&) { game::GameEvents::OnGateTriggered.Raise(game::GateType::adder, 2); }, {"gate_up"}},
        {"multiplier gate", [](SoundRun&) { game::GameEvents::OnGateTriggered.Raise(game::GateType::multiplier, 2); }, {"gate_up"}},
        {"subtractor gate", [](SoundRun&) { game::GameEvents::OnGateTriggered.Raise(game::GateType::subtractor, -2); }, {"gate_down"}},
        {"divider gate", [](SoundRun&) { game::GameEvents::OnGateTriggered.Raise(game::GateType::divider, 2); }, {"gate_down"}},
        {"collapse", [](SoundRun&) { game::GameEvents::OnPathSegmentCollapse.Raise(); }, {"collapse"}},
        {"water", [](SoundRun&) { game::GameEvents::OnPlayerHitWater.Raise(0.0f); }, {"splash"}},
        {"hit", [](SoundRun& r) { r.animator().SetTrigger("getHit"); }, {"knockback"}},
        {"knock-out", [](SoundRun& r) { r.animator().SetTrigger("ko"); }, {"knockout"}},
        {"slow motion", [](SoundRun& r) { r->world().time().timeScale = 0.2f; r->Frame(); r->world().time().timeScale = 1.0f; }, {"boss_boom"}, true},
        {"jump", [](SoundRun& r) { r.animator().SetTrigger("jump"); }, {}},
    };
    // The cases share one run, so each is measured from its own mark and pulse count. The frame
    // after the raise lets the director see what was set on the animator. The clip lists are
    // compared whole, so an additional cue fails as well, and the jump with its empty list must
    // stay silent.
    for (const Case& c : cases) {
        const std::size_t from = run.mark();
        const std::size_t pulses = run.Count("haptic");
        c.raise(run);
        run->Frame();
        EXPECT_EQ(run.Played(from), c.clips) << c.what;
        EXPECT_EQ(run.Count("haptic") - pulses, c.pulse ? 1u : 0u) << c.what;
    }
}

TEST(SoundScenario, TheEndsOfALevelPlayTheirCueAndDuckTheMusic) {
    for (bool completed : {true, false}) {
        SoundRun run(3);
        const std::size_t from = run.mark();
        if (completed) game::LevelFlow::Of(run->world()).CompleteLevel();
        else game::LevelFlow::Of(run->world()).FailLevel();
        run->Frame();
        EXPECT_EQ(run.Played(from), std::vector<std::string>{completed ? "level_complete" : "game_over"});
        // The ducking comes after the cue in the trace, so it is the last "sound" line at this
        // point.
        auto duck = run->Events("sound").back();
        EXPECT_EQ(duck.args, nlohmann::json::parse(R"(["musicVolume",0.1925])")) << "0.55 × 0.35";
        if (completed) {
            // The mark is still the one from before the end of the level, so the list must hold
            // the first cue and then the confetti, with nothing else played during that second.
            run->Run("wait 1");
            EXPECT_EQ(run.Played(from), (std::vector<std::string>{"level_complete", "confetti"}));
        }
    }
}

TEST(SoundScenario, AThrowOntoABaseWhooshesStepsAndLandsWithALightCrackAfter) {
    SoundRun run(3);
    // The good throws are given in steps of the bar, 1/60 s each. Taking half a step off puts the
    // time between two steps, where rounding cannot move it to a neighbour: a step of 20 would
    // give 19.5 / 60 = 0.325 s.
    run->Throw((kGoodThrow[0][0] - 0.5f) / 60.0f);
    const uint64_t release = run->frame();
    ASSERT_TRUE(run->Until("OnPlayerPositionResetted", 10) == engine::StepResult::Done);
    std::vector<engine::TraceEvent> sounds = run->Events("sound");
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front().args[1], "music_islands");
    // Gives the earliest line for a clip, or null if it did not sound. The pointer leads into the
    // local copy of the events, which must not change while it is in use. Names are compared
    // whole, so "crack" does not match "crack_light".
    auto first = [&](const std::string& clip) -> const engine::TraceEvent* {
        for (const auto& e : sounds)
            if (e.args.size() > 1 && e.args[1] == clip) return &e;
        return nullptr;
    };
    const engine::TraceEvent* whoosh = first("throw_whoosh");
    ASSERT_TRUE(whoosh);
    EXPECT_EQ(whoosh->frame, release) << "on the release's frame";
    const engine::TraceEvent* land = first("land");
    const engine::TraceEvent* crack = first("crack_light");
    ASSERT_TRUE(land && crack);
    EXPECT_FALSE(first("crack")) << "a good landing does not sound like damage";
    // The stop on the base costs the segment a point at once; the landing leads and a light,
    // quiet crack follows under it.
    const double delayFrames = game::SoundDirector::kLandingCrackDelay * 60.0;
    // The delay need not be a whole number of frames, so the crack may fall on the frame the cast
    // cuts down to or on the next one. A delay of 0.12 s, for example, would be 7.2 frames and
    // allow 7 or 8.
    EXPECT_GE(crack->frame, land->frame + uint64_t(delayFrames));
    EXPECT_LE(crack->frame, land->frame + uint64_t(delayFrames) + 1);
    EXPECT_LT(crack->args[2].get<double>(), 0.6 * land->args[2].get<double>()) << "well under the landing";
    EXPECT_EQ(run.state().throwResult, game::PlayerController::ThrowResult::ND);
    std::size_t pulsesOnStop = 0;
    // The comparison adds 1 for a pulse on or after the landing's frame and 0 for an earlier one,
    // so pulses during the run are left out.
    for (const auto& e : run->Events("haptic")) pulsesOnStop += e.frame >= land->frame;
    EXPECT_EQ(pulsesOnStop, 1u) << "the landing's";
    EXPECT_TRUE(first("footstep_a") && first("footstep_b"));
    for (const auto& e : sounds) {
        if (e.frame > land->frame) {
            // Searching backwards from position 0 can match at the start alone, so this is a test
            // for the prefix and covers both footstep clips.
            EXPECT_NE(e.args[1].get<std::string>().rfind("footstep", 0), 0u) << "no step after the stop";
        }
    }
}

TEST(SoundScenario, FootstepsFallOnTheStridesOfTheRunCycle) {
    // Between two footsteps the run cycle, at the pace the animator shows each frame, covers
    // half a stride: the step rate follows the speed, slowing as the run slows.
    SoundRun run(3);
    const game::PoseDriver* pose = run.player().GetComponentInChildren<game::PoseDriver>();
    ASSERT_TRUE(pose);
    run->Throw((kGoodThrow[0][0] - 0.5f) / 60.0f);
    double stride = 0.0;
    std::vector<double> between;
    std::vector<double> gaps;
    double lastStep = -1.0;
    // The limit of 600 frames ends the loop even if the player does not come to a stop.
    for (int i = 0; i < 600 && run.state().isPlayerMoving; ++i) {
        const std::size_t from = run.mark();
        run->Frame();
        // The distance is counted in footsteps, so 1.0 means a step is due. With two steps a
        // stride, 1.5 cycles a second and the speed at 0.5, a frame adds 2 * 1.5 * 0.5 / 60 =
        // 0.025, which is a step every 40 frames.
        stride += game::SoundDirector::kFootstepsPerStride * pose->runCyclesPerSecond *
                  run.animator().GetFloat(game::Fsm::kSpeedPercentage) * run->dt();
        for (const std::string& clip : run.Played(from)) {
            if (clip.rfind("footstep", 0) != 0) continue;
            between.push_back(stride);
            // The count restarts from zero, not from what was left over, so the part of a frame by
            // which a step came late is dropped; the tolerance below leaves room for that.
            stride = 0.0;
            // The first footstep has no step before it, so there is one gap fewer than there are
            // distances.
            if (lastStep >= 0) gaps.push_back(run->time() - lastStep);
            lastStep = run->time();
        }
    }
    ASSERT_GE(between.size(), 4u);
    // The first distance is skipped because it runs from the throw and not from a footstep. Having
    // at least four steps also means that the gaps read below are not empty.
    for (std::size_t i = 1; i < between.size(); ++i) EXPECT_NEAR(between[i], 1.0, 0.12) << "step " << i;
    EXPECT_GT(gaps.back(), gaps.front()) << "the run slows down towards its stop, and so do the steps";
}

TEST(SoundScenario, TheIceSlideLoopsWhileHeRunsOnIceAndStopsWhenHeLeavesIt) {
    SoundRun run(3);
    // Two good throws bring the player past the first two segments, so that the throw under test
    // is the one on the third.
    for (int s = 0; s < 2; ++s) {
        run->Throw((kGoodThrow[0][s] - 0.5f) / 60.0f);
        ASSERT_EQ(run->Until("OnPlayerPositionResetted", 10), engine::StepResult::Done);
    }
    game::PlayerState& state = run.state();
    run->Throw((kGoodThrow[0][2] - 0.5f) / 60.0f);
    int onIce = 0, loopsStarted = 0, stepsOnIce = 0;
    bool stoppedAfterIce = false;
    for (int i = 0; i < 600 && state.isPlayerMoving; ++i) {
        const std::size_t from = run.mark();
        run->Frame();
        // The terrain is read after the frame has run, so it is compared with the sounds of that
        // same frame.
        const bool ice = state.currentTerrainType == game::TerrainType::ice;
        onIce += ice;
        for (std::size_t k = from; k < run->trace().size(); ++k) {
            const auto& e = run->trace()[k];
            if (e.event != "sound") continue;
            if (e.args[0] == "loop" && e.args[1] == "ice_slide") ++loopsStarted;
            // A later stop overwrites an earlier one, so what counts is whether the ice had ended
            // in the frame of the last stop.
            if (e.args[0] == "stop" && e.args[1] == "ice_slide") stoppedAfterIce = !ice;
            if (ice && e.args[1].get<std::string>().rfind("footstep", 0) == 0) ++stepsOnIce;
        }
    }
    // Without enough frames on the ice the count of zero footsteps below would prove nothing.
    ASSERT_GT(onIce, 10) << "the third segment's run crosses the ice";
    EXPECT_EQ(loopsStarted, 1) << "one slide for the whole patch";
    EXPECT_TRUE(stoppedAfterIce) << "the slide ends with the ice";
    EXPECT_EQ(stepsOnIce, 0) << "no footsteps while sliding";
}

TEST(SoundScenario, TheMinigameDingsEachCubeHigherAndTheBossFightBooms) {
    scenario::ScenarioRun run(scenario::SavedLevelWithoutTutorial(0));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    const int last = static_cast<int>(kGoodThrow[0].size()) - 1;
    run.PlayToSegment(0, last);
    game::PlayerState& state = run.state();
    run.ThrowAtBarStep(kGoodThrow[0][last]);
    // The last throw can end in two ways: the minigame starts, or the player stands on the base
    // after the last segment with the throw enabled and needs one more throw. Both end the wait,
    // and the assertion further down catches a wait that ran out.
    run.RunUntil([&] { return state.isMinigame || (state.throwInputEnabled && state.currentSplineIndex > last); }, 15.0);
    if (!state.isMinigame) {
        run.ThrowAtBarStep(20);
        run.RunUntil([&] { return state.isMinigame; }, 10.0);
    }
    ASSERT_TRUE(state.isMinigame);
    game::FinalMinigame& m = *run->world().FindFirst<game::FinalMinigame>();
    for (auto& e : m.spawnedEnemies) e->object().SetActive(false);  // an empty walk up to the boss
    // The trace is cleared here so that the cues counted below come from the minigame and not from
    // the segments played to reach it.
    run->ClearTrace();
    ASSERT_EQ(run->Until("OnLevelCompleted", 60.0), engine::StepResult::Done);
    run->Run("wait 1");

    std::vector<float> dings;
    int booms = 0;
    uint64_t boomFrame = 0;
    for (const auto& e : run->Events("sound")) {
        if (e.args[0] != "play") continue;
        if (e.args[1] == "cube_ding") dings.push_back(e.args[3].get<float>());
        // The comma keeps both updates under the one condition; the frame is needed to match the
        // boss's boom with its pulse.
        if (e.args[1] == "boss_boom") ++booms, boomFrame = e.frame;
    }
    EXPECT_EQ(dings.size(), m.multipliers.size()) << "one ding per cube";
    // The fourth argument has to rise strictly from cube to cube, so two equal dings in a row fail
    // too.
    for (std::size_t i = 1; i < dings.size(); ++i) EXPECT_GT(dings[i], dings[i - 1]) << "cube " << i;
    EXPECT_EQ(booms, 1);
    bool bossPulse = false;
    // The pulse must share the frame of the boom and have the strength 1.0; a weaker one at that
    // moment does not count.
    for (const auto& e : run->Events("haptic")) bossPulse = bossPulse || (e.frame == boomFrame && e.args[0] == 1.0);
    EXPECT_TRUE(bossPulse) << "the boss hit is felt";
    std::vector<std::string> ends;
    for (const auto& e : run->Events("sound"))
        if (e.args[0] == "play" && (e.args[1] == "level_complete" || e.args[1] == "confetti")) ends.push_back(e.args[1]);
    EXPECT_EQ(ends, (std::vector<std::string>{"level_complete", "confetti"}));
}

TEST(SoundScenario, APunchSoundsWhenTheEnemyIsHitNotAtTheContact) {
    SoundRun run(2);  // the third level: a weaker enemy on the first segment
    run->Throw((kGoodThrow[2][0] - 0.5f) / 60.0f);
    ASSERT_EQ(run->Until("OnEnemyGetHit", 10), engine::StepResult::Done);
    const uint64_t contact = run->frame();
    // The mark is taken once the contact has happened, so the search below covers the time from
    // the contact to the blow.
    const std::size_t from = run.mark();
    const float delay = run.state().playerConfig.punchHitDelay;
    // A delay of more than three frames keeps the blow clearly apart from the contact; with a
    // shorter one the tolerance of one frame below could hardly tell them from each other.
    ASSERT_GT(delay, 0.05f);
    run->Wait(delay + 0.1);
    uint64_t punched = 0;
    for (std::size_t i = from; i < run->trace().size(); ++i) {
        const auto& e = run->trace()[i];
        // The prefix accepts the punch of either hand, since the test is about the time and not
        // the side.
        if (e.event == "sound" && e.args[0] == "play" && e.args[1].get<std::string>().rfind("punch_", 0) == 0) punched = e.frame;
    }
    ASSERT_NE(punched, 0u) << "the punch sounded";
    EXPECT_NEAR(double(punched - contact), delay * 60.0, 1.0) << "when the blow lands, the punch delay after the contact";
}

TEST(SoundScenario, NoCuePlaysDuringThePause) {
    SoundRun run(3);
    // The world is told of the pause while the test goes on running frames and raising events, so
    // the silence has to come from the director and not from a level that stands still.
    run->world().NotifyApplicationPause(true);
    const std::size_t from = run.mark();
    run->Throw((kGoodThrow[0][0] - 0.5f) / 60.0f);
    run->Until("OnPlayerPositionResetted", 10);
    game::GameEvents::OnGemCollected.Raise({0, 0, 0});
    run.animator().SetTrigger("punchR");
    run->Frame();
    EXPECT_TRUE(run.Played(from).empty());
    EXPECT_EQ(run.Count("haptic"), 0u);
    run->world().NotifyApplicationPause(false);
    game::GameEvents::OnGemCollected.Raise({0, 0, 0});
    // The mark dates from before the throw, so a single gem shows that the cues missed during the
    // pause are not made up for on the resume. No frame runs in between: the gem's cue is played
    // as the event is raised.
    EXPECT_EQ(run.Played(from), std::vector<std::string>{"gem"});
}

TEST(SoundScenario, TheMusicFollowsTheEnvironmentAndSurvivesAReloadOfTheSameOne) {
    struct Case {
        int savedLevel;
        const char* music;
    } cases[] = {{3, "music_islands"}, {9, "music_islands"}, {10, "music_desert"}, {25, "music_forest"}, {30, "music_islands"}};
    // Levels 9 and 10 lie on either side of the change from islands to desert, and level 30 is
    // back at the first piece.
    for (const Case& c : cases) {
        SoundRun run(c.savedLevel);
        auto sounds = run->Events("sound");
        ASSERT_FALSE(sounds.empty()) << c.savedLevel;
        EXPECT_EQ(sounds.front().args, nlohmann::json::array({"music", c.music, 0.55})) << c.savedLevel;
    }
    SoundRun run(3);
    const std::size_t from = run.mark();
    // Loading the scene again at the same saved level keeps the environment, so no new "music"
    // line may appear after the mark.
    run->world().LoadScene("level");
    run->Frames(3);
    for (std::size_t i = from; i < run->trace().size(); ++i)
        EXPECT_NE(run->trace()[i].args.at(0), "music") << "the same piece plays on across the reload";
}

TEST(SoundScenario, SwitchedOffSoundAndHapticsPlayAndPulseNothing) {
    SoundRun run(3, R"({"version":1,"sound":false,"music":false,"haptics":false})");
    // Music that is switched off is still started, at volume 0, so the line is there with 0.0 in
    // place of 0.55.
    EXPECT_EQ(run->Events("sound").front().args, nlohmann::json::parse(R"(["music","music_islands",0.0])"));
    run->Throw((kGoodThrow[0][0] - 0.5f) / 60.0f);
    run->Until("OnPlayerPositionResetted", 10);
    game::GameEvents::OnGemCollected.Raise({0, 0, 0});
    run.animator().SetTrigger("punchL");
    run->Frame();
    // With no mark given, the whole trace is searched, from the load to the last trigger.
    EXPECT_TRUE(run.Played().empty());
    EXPECT_EQ(run.Count("haptic"), 0u);
}

TEST(SoundScenario, TheSettingsButtonOpensThePanelWithoutStartingTheLevelAndTogglesAreSaved) {
    SoundRun run(0);
    ASSERT_EQ(run->Click("SettingsButton"), engine::StepResult::Done);
    // The two frames give a wrongly passed-on tap the time to start the level before the count is
    // checked.
    run->Frames(2);
    EXPECT_EQ(run.Count("OnLevelStarted"), 0u) << "the tap was the button's";
    const game::SettingsPanel* panel = run->world().FindFirst<game::SettingsPanel>(true);
    ASSERT_TRUE(panel && panel->open());
    ASSERT_EQ(run->Click("Music"), engine::StepResult::Done);
    ASSERT_EQ(run->Click("Haptics"), engine::StepResult::Done);
    EXPECT_EQ(panel->musicLabel.Get()->text, "MUSIC: OFF");
    EXPECT_EQ(panel->soundLabel.Get()->text, "SOUND: ON");
    // OFF looks off: the switch's background and its text take the off colours, ON keeps its own.
    auto background = [](const engine::UiText* label) {
        // The background image sits on the parent of the label, so the switch is found from its
        // text.
        return label->object().parent()->GetComponent<engine::UiImage>()->color;
    };
    EXPECT_EQ(background(panel->musicLabel.Get()), panel->offColor);
    EXPECT_EQ(panel->musicLabel.Get()->color, panel->offTextColor);
    EXPECT_EQ(background(panel->soundLabel.Get()), panel->onColor);
    EXPECT_EQ(panel->soundLabel.Get()->color, panel->onTextColor);
    // If the two colours were equal, the checks above could not tell a switch that is on from one
    // that is off.
    EXPECT_NE(panel->onColor, panel->offColor);
    // The file is read before the panel is closed, so the switches must be saved as they are
    // toggled and not on Done. A missing file gives an empty text, which does not parse and fails
    // the assertion.
    auto saved = game::GameSettingsFile::Parse(
        engine::Files::Read(run.data() / game::GameSettingsFile::kFileName, 4096).value_or(""), nullptr);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, (game::GameSettings{.sound = true, .music = false, .haptics = false}));
    EXPECT_EQ(run->Events("sound").back().args, nlohmann::json::parse(R"(["musicVolume",0.0])"));
    ASSERT_EQ(run->Click("Done"), engine::StepResult::Done);
    EXPECT_FALSE(panel->open());
    ASSERT_EQ(run->Click("SettingsButton"), engine::StepResult::Done);
    EXPECT_TRUE(panel->open());
    ASSERT_EQ(run->TapAt({20.0f, 20.0f}), engine::StepResult::Done);  // the backdrop, beside the panel
    EXPECT_FALSE(panel->open());
    // Neither Done nor the tap on the backdrop may count as the tap that starts the level.
    EXPECT_EQ(run.Count("OnLevelStarted"), 0u);
    run->Run("tap");
    EXPECT_EQ(run.Count("OnLevelStarted"), 1u) << "with the panel closed a tap starts the level";
}

}  // namespace

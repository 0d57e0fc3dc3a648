// One headless run of the real content, set up as `flexfling sim` sets it up
// (app::LevelRunnerSettings), for scenario tests:
//     ScenarioRun run(/*savedLevel=*/4);
//     run->Run("throw 0.8; until OnPlayerPositionResetted");
//     EXPECT_EQ(run.state().currentSplineIndex, 1);
// Each run gets its own empty data directory (no save file: a first run). Only one run may
// exist at a time (the runner's hooks are process-wide).
#pragma once

#include "app/common/LevelRun.h"
#include "engine/headless/HeadlessRunner.h"
#include "game/flow/LevelFlow.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerFight.h"
#include "game/player/PlayerRun.h"
#include "game/player/PlayerState.h"
#include "game/player/PlayerThrowBar.h"
#include "game/player/PlayerThrowOutcome.h"
#include "game/session/Session.h"
#include "game/track/PathSegment.h"
#include "game/track/SegmentRegistry.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scenario {

// Saved levels that play each level template without the first level's tutorial (the
// design lists thirty templates; saved level 30 plays the first again, in the first environment).
inline constexpr int kTemplateCount = 30;
inline int SavedLevelWithoutTutorial(int templateIndex) { return templateIndex + kTemplateCount; }
// The hand-made templates, the first three, whose good throws are tuned here (kGoodThrow);
// the generated ones are proven by `flexfling solve`.
inline constexpr int kTunedTemplateCount = 3;

// A release that lands on the base at the end of each segment of each level template, in bar
// steps of 1/60 (the middle of each window; BaseWindowScenarioTest measures the windows and
// checks that these stay well inside them), played from the segment's start. Where a stronger
// enemy stands in the way (kAfterKnockback) it ends instead where he knocks the player back.
inline const std::vector<std::vector<int>> kGoodThrow = {
    {38, 43, 37},
    {49, 45, 45, 37},
    {40, 44, 45, 36, 41},
};

// The segments whose good throw meets a stronger enemy: knocked back onto the path, the
// player reaches the base with `release` (bar steps of 1/60, the middle of the window that
// BaseWindowScenarioTest measures from where he then stands).
struct AfterKnockback {
    int templateIndex;
    int segment;
    int release;
};
inline const std::vector<AfterKnockback> kAfterKnockback = {
    {1, 2, 32},
};
// The release after the knock-back on segment `segment` of template `t`; -1 where no stronger
// enemy stands.
inline int ReleaseAfterKnockback(int t, int segment) {
    for (const AfterKnockback& k : kAfterKnockback)
        if (k.templateIndex == t && k.segment == segment) return k.release;
    return -1;
}

class ScenarioRun {
public:
    explicit ScenarioRun(std::optional<int> savedLevel, float dt = 1.0f / 60.0f, game::SessionOptions session = {}) {
        session.savedLevel = savedLevel;
        engine::RunnerSettings s =
            app::LevelRunnerSettings(std::filesystem::path(FF_SOURCE_DIR) / "content", data_.path(), std::move(session));
        s.dt = dt;
        runner_ = std::make_unique<engine::HeadlessRunner>(std::move(s));
        loaded_ = runner_->Load();
        EXPECT_TRUE(loaded_) << (runner_->errors().empty() ? "" : runner_->errors().front());
    }

    ~ScenarioRun() { runner_.reset(); }
    ScenarioRun(const ScenarioRun&) = delete;
    ScenarioRun& operator=(const ScenarioRun&) = delete;

    bool loaded() const { return loaded_; }
    engine::HeadlessRunner& operator*() { return *runner_; }
    engine::HeadlessRunner* operator->() { return runner_.get(); }

    // The player's level and its display.
    game::PlayerController& player() { return Part<game::PlayerController>(); }
    // The record his parts share: where he is, the throw, the level's phases.
    game::PlayerState& state() { return Part<game::PlayerState>(); }
    // Any of his parts (PlayerThrowBar, PlayerRun, PlayerThrowOutcome, PlayerFight).
    template <class T> T& Part() {
        auto* part = runner_->world().FindFirst<T>();
        EXPECT_NE(part, nullptr);
        return *part;
    }
    game::SegmentRegistry& splines() {
        auto& s = runner_->world().Service<game::SegmentRegistry>();
        EXPECT_TRUE(s.isOpen());
        return s;
    }
    game::Session& session() { return runner_->world().Service<game::Session>(); }
    game::PlayerData& saved() { return session().saves()->record(); }
    game::LevelFlow& flow() { return game::LevelFlow::Of(runner_->world()); }
    game::PathSegment& segment(int index) { return *splines().segment(index); }

    // Runs frames until `done` holds (checked after each frame), at most `seconds` of game
    // time; returns whether it held.
    template <class F> bool RunUntil(F done, double seconds = 10.0) {
        const double end = runner_->time() + seconds;
        while (runner_->time() < end) {
            runner_->Frame();
            if (done()) return true;
        }
        return false;
    }

    // Throws with the bar value `frames`/60 exactly (at 60 frames a second the bar moves by
    // 1/60 a frame, so these are the values a player can release at).
    void ThrowAtBarStep(int frames) { runner_->Throw((static_cast<float>(frames) - 0.5f) / 60.0f); }

    // Plays segment `segment` of template `t` from its start onto its base with the good
    // throws (two where a stronger enemy knocks him back), each up to the end of its reset.
    void PlaySegment(int t, int segment) {
        ThrowAtBarStep(kGoodThrow[t][segment]);
        runner_->Until("OnPlayerPositionResetted");
        if (const int after = ReleaseAfterKnockback(t, segment); after >= 0) {
            ThrowAtBarStep(after);
            runner_->Until("OnPlayerPositionResetted");
        }
    }
    // Plays every segment before `segment`: the player then stands at its start.
    void PlayToSegment(int t, int segment) {
        for (int s = 0; s < segment; ++s) PlaySegment(t, s);
    }

private:
    testsupport::TempDir data_;
    std::unique_ptr<engine::HeadlessRunner> runner_;
    bool loaded_ = false;
};

}  // namespace scenario

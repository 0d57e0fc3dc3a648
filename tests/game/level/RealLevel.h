// The real level scene of the shipped content, loaded headless with a saved level and run
// three frames: the level is generated, set up, its decks broken up and its scenery placed.
#pragma once

#include "app/common/LevelRun.h"
#include "engine/headless/HeadlessRunner.h"
#include "game/session/Session.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace testsupport {

struct RealLevel {
    TempDir data;
    std::unique_ptr<engine::HeadlessRunner> runner;
    explicit RealLevel(int savedLevel) {
        game::SessionOptions session;
        session.savedLevel = savedLevel;
        runner = std::make_unique<engine::HeadlessRunner>(
            app::LevelRunnerSettings(std::filesystem::path(FF_SOURCE_DIR) / "content", data.path(), std::move(session)));
        EXPECT_TRUE(runner->Load());
        runner->Frames(3);
    }
    ~RealLevel() { runner.reset(); }
    engine::World& world() { return runner->world(); }
};

}  // namespace testsupport

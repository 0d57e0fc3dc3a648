// The fixture of screenshot tests that play the real level scene: a headless runner on the
// shipped content at a phone's 540×960, the saved level set before the scene loads (and
// cleared after the test), and an offscreen renderer. Skipped, with the reason, where no
// offscreen GL context exists.
#pragma once

#include "ShotSupport.h"

#include "app/common/LevelRun.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/session/Session.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace shot {

class LevelSceneShot : public ::testing::Test {
protected:
    static constexpr int kW = 540, kH = 960;

    explicit LevelSceneShot(int savedLevel) : savedLevel_(savedLevel) {}

    void SetUp() override {
        renderer_ = std::make_unique<Renderer>(kW, kH, content_);
        if (!renderer_->Ready()) GTEST_SKIP() << "no offscreen GL context: " << renderer_->why();
        game::SessionOptions session;
        session.savedLevel = savedLevel_;
        runner_ = std::make_unique<engine::HeadlessRunner>(app::LevelRunnerSettings(content_, data_.path(), session));
        runner_->world().Service<engine::Screen>().SetSize(kW, kH);
        ASSERT_TRUE(runner_->Load()) << (runner_->errors().empty() ? "" : runner_->errors().front());
    }
    void TearDown() override {
        runner_.reset();
    }

    engine::World& world() { return runner_->world(); }
    // Screen pixels (origin bottom-left) and depth of a world point seen by the main camera.
    engine::Vec3 OnScreen(const engine::Vec3& p) {
        return engine::Camera::Main(world())->WorldToScreenPoint(p, engine::Vec2(kW, kH));
    }
    static bool Inside(const engine::Vec3& s) { return s.z > 0 && s.x >= 0 && s.x < kW && s.y >= 0 && s.y < kH; }

    std::filesystem::path content_ = std::filesystem::path(FF_SOURCE_DIR) / "content";
    testsupport::TempDir data_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<engine::HeadlessRunner> runner_;

private:
    int savedLevel_;
};

}  // namespace shot

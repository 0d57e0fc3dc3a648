// The real mixer end to end: a scripted throw into the water played through SDL2_mixer on
// SDL's `disk` audio driver, which writes every mixed sample to a file. The frames run at
// real-time pace (the driver consumes samples at the device rate), and the count of frames
// the mixer has produced marks where each moment of the run falls in the file.
// Music is switched off in the settings file, so the level before the release is silent.
#include "app/common/LevelRun.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio_sdl/SdlMixerBackend.h"
#include "engine/platform/Files.h"
#include "game/session/Session.h"
#include "game/feedback/GameSettings.h"
#include "game/scenario/ScenarioRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

int Peak(const std::string& raw, uint64_t fromFrame, uint64_t toFrame) {
    const auto* s = reinterpret_cast<const int16_t*>(raw.data());
    const uint64_t frames = raw.size() / 4;  // 16-bit stereo
    int peak = 0;
    for (uint64_t f = fromFrame; f < std::min(toFrame, frames); ++f)
        peak = std::max({peak, std::abs(int(s[2 * f])), std::abs(int(s[2 * f + 1]))});
    return peak;
}

TEST(DiskMixer, SilentBeforeTheReleaseAndLoudAtTheSplash) {
    testsupport::TempDir dir;
    const std::filesystem::path raw = dir / "mixed.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    std::ofstream(dir / game::GameSettingsFile::kFileName) << R"({"sound":true,"music":false,"haptics":true})";

    uint64_t beforeRelease = 0, beforeSplash = 0;
    {
        game::SessionOptions session;
        session.savedLevel = scenario::SavedLevelWithoutTutorial(0);
        engine::HeadlessRunner run(app::LevelRunnerSettings(std::filesystem::path(FF_SOURCE_DIR) / "content", dir.path(), session));
        std::string error;
        std::unique_ptr<engine::SdlMixerBackend> mixer = engine::SdlMixerBackend::Open(&error);
        if (!mixer) GTEST_SKIP() << "SDL's disk audio driver did not open: " << error;
        engine::SdlMixerBackend* device = mixer.get();
        run.world().Service<engine::AudioSystem>().SetBackend(std::move(mixer));
        ASSERT_TRUE(run.Load());

        const auto start = std::chrono::steady_clock::now();
        auto frame = [&] {
            run.Frame();
            std::this_thread::sleep_until(start + std::chrono::duration<double>(run.time()));
        };
        for (int i = 0; i < 30; ++i) frame();
        // A full bar: the run overshoots the base and ends in the water.
        run.pointer().Press();
        frame();
        while (run.world().FindFirst<game::PlayerThrowBar>()->value() < 0.95f) frame();
        run.pointer().Release();
        beforeRelease = device->framesMixed();
        frame();
        EXPECT_TRUE(run.Events("sound").empty()) << "the mixer backend writes no trace lines";
        for (int i = 0; i < 600 && run.Events("OnPlayerHitWater").empty(); ++i) {
            beforeSplash = device->framesMixed();
            frame();
        }
        ASSERT_FALSE(run.Events("OnPlayerHitWater").empty()) << "the throw reached the water";
        for (int i = 0; i < 40; ++i) frame();
        run.world().Service<engine::AudioSystem>().SetBackend(nullptr);  // closes the device: the file is complete
    }
    const std::string samples = engine::Files::Read(raw, 64u << 20).value_or("");
    ASSERT_GT(samples.size() / 4, beforeSplash) << "the driver wrote the whole run";
    ASSERT_GT(beforeRelease, uint64_t(engine::SdlMixerBackend::kRate / 4)) << "a stretch before the release was mixed";
    EXPECT_LT(Peak(samples, 0, beforeRelease), 64) << "silence before the release";
    const uint64_t afterSplash = beforeSplash + engine::SdlMixerBackend::kRate / 2;
    EXPECT_GT(Peak(samples, beforeSplash, afterSplash), 4000) << "the splash is loud";
}

}  // namespace

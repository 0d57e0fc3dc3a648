// The whole mix of a level through the real mixer: level 1's winning line (throws, landings,
// cracks, gems, punches, the boss and the fanfare over the music) played through SDL2_mixer
// on SDL's `disk` audio driver. The driver is told to run faster than real time
// (SDL_DISKAUDIODELAY) and the game keeps pace with what it has mixed, so each cue starts where
// it would in play, relative to the others. No sample may reach full scale: overlapping cues
// are limited, not clipped. The mixed file is kept as <build>/sound/level1-mix.raw (16-bit
// stereo, 44.1 kHz) for scripts/measure-mix to read with sox.
#include "app/common/LevelRun.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio_sdl/SdlMixerBackend.h"
#include "engine/platform/Files.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"
#include "game/session/Session.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

// Holds each frame until the mixer has mixed up to the frame's game time.
class MixerPace : public engine::Component {
public:
    std::function<uint64_t()> mixed;
    void OnUpdate() override {
        const auto target = uint64_t(world().time().time * engine::SdlMixerBackend::kRate);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (mixed && mixed() < target && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
};

// The solver's winning line of level 1 (flexfling solve --level 1), and a second of its end screen.
constexpr const char* kLevelOneLine =
    "frames 2; hold 0.741667; until OnPlayerPositionResetted; hold 0.708333; until OnPlayerPositionResetted;"
    "hold 0.608333; until OnPlayerPositionResetted; hold 0.491667; until OnLevelCompleted 90; wait 1";

TEST(MixHeadroom, ALevelsWholeMixStaysBelowFullScale) {
    testsupport::TempDir dir;
    const std::filesystem::path keep = std::filesystem::path(FF_BINARY_DIR) / "sound";
    std::filesystem::create_directories(keep);
    const std::filesystem::path raw = keep / "level1-mix.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "4", 1);  // ms per 1024-frame buffer: about six times real time

    bool completed = false;
    double seconds = 0;
    {
        game::SessionOptions session;
        session.savedLevel = 0;
        engine::HeadlessRunner run(
            app::LevelRunnerSettings(std::filesystem::path(FF_SOURCE_DIR) / "content", dir.path(), session));
        std::string error;
        std::unique_ptr<engine::SdlMixerBackend> mixer = engine::SdlMixerBackend::Open(&error);
        if (!mixer) GTEST_SKIP() << "SDL's disk audio driver did not open: " << error;
        engine::SdlMixerBackend* device = mixer.get();
        run.world().Service<engine::AudioSystem>().SetBackend(std::move(mixer));
        ASSERT_TRUE(run.Load());
        run.world().CreateObject("pace").AddComponent<MixerPace>().mixed = [device] { return device->framesMixed(); };
        run.Run(kLevelOneLine);
        completed = !run.Events("OnLevelCompleted").empty();
        seconds = run.time();
        run.world().Service<engine::AudioSystem>().SetBackend(nullptr);  // closes the device: the file is complete
    }
    ASSERT_TRUE(completed) << "the line wins level 1";
    const std::string samples = engine::Files::Read(raw, 64u << 20).value_or("");
    ASSERT_GE(samples.size() / 4, std::size_t(seconds * engine::SdlMixerBackend::kRate)) << "the whole run was mixed";
    const auto* s = reinterpret_cast<const int16_t*>(samples.data());
    int peak = 0;
    std::size_t atFullScale = 0;
    for (std::size_t i = 0; i < samples.size() / 2; ++i) {
        const int v = std::abs(int(s[i]));
        peak = std::max(peak, v);
        if (v >= 32767) ++atFullScale;
    }
    RecordProperty("peak", peak);
    std::printf("mix of level 1 (%.1f s): %zu samples, peak %d of 32767 (%.2f dBFS), %zu at full scale\n", seconds, samples.size() / 2,
                peak, 20.0 * std::log10(std::max(peak, 1) / 32767.0), atFullScale);
    EXPECT_EQ(atFullScale, 0u) << "clipped samples";
    EXPECT_GT(peak, 8000) << "and still loud";
}

}  // namespace

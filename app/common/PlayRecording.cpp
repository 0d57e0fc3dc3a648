/*
 * Opens a step recorder on a file, then attaches it to a running level, in two calls. The first
 * call yields the content checksum that the caller must hand to the second, which needs a world
 * that already has its session service.
 */
#include "app/common/PlayRecording.h"

#include "app/common/LevelSteps.h"
#include "engine/content/ContentChecksum.h"
#include "engine/platform/EchoText.h"
#include "game/session/Session.h"

namespace app {

std::unique_ptr<engine::StepRecorder> OpenPlayRecording(const Options& options, std::string& checksum, std::string& error) {
    std::optional<std::string> sum = engine::ContentChecksum(options.contentDir, &error);
    if (!sum) {
        error = engine::EchoText(error, 1000);
        return nullptr;
    }
    checksum = *sum;
    return engine::StepRecorder::Open(options.recordFile, &error);
}

void BeginPlayRecording(engine::StepRecorder& recorder, engine::World& world, engine::FixedStepLoop& loop,
                        const Options& options, const std::string& checksum) {
    engine::RecordingHeader header;
    header.seed = options.seed;
    // The step comes from the loop's clock, not from options.dt, so the header states the step the
    // loop really uses.
    header.dt = loop.clock().step();
    header.content = checksum;
    header.comment = "content '" + options.contentDir + "'";
    if (const game::SaveStore* saves = world.Service<game::Session>().saves()) {
        const game::PlayerData& record = saves->record();
        header.words = HeaderWordsOf(
            {.level = record.currentLevel, .money = record.currentMoney, .environments = record.environmentsUnlocked});
        // An absent list reads as 0 environments in this comment, the same as an empty one.
        const std::size_t environments = record.environmentsUnlocked ? record.environmentsUnlocked->size() : 0;
        header.comment += "; the saved record at the start: level " + std::to_string(record.currentLevel) + ", money " +
                          std::to_string(record.currentMoney) + ", " + std::to_string(environments) +
                          " environment" + (environments == 1 ? "" : "s") + " unlocked";
    }
    recorder.Begin(world, header);
    // The loop gets a pointer, so the recorder must outlive its use there.
    loop.SetObserver(&recorder);
}

}  // namespace app

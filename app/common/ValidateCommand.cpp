// flexfling validate: every content file loaded once, then every level built as the game
// builds it, every problem printed.
#include "app/common/Commands.h"
#include "app/common/LevelRun.h"
#include "app/common/Registration.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/TypeRegistry.h"
#include "engine/fracture/MeshFracture.h"
#include "engine/platform/Log.h"
#include "game/core/GameDesignAsset.h"
#include "game/player/HazardClearance.h"
#include "game/level/WaterController.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace app {

namespace {

// The most fragments the decks of one level may break into (the sum of their MeshFracture
// fragmentCount): the level's first frame cuts them all and gives each a body.
constexpr long kMaxLevelFragments = 2048;

// Builds the level scene once for each level template and each environment, in a headless
// world whose creation hooks run, for three frames (the first copies the level in, the next
// break its decks up, unless they would break into too many fragments), then checks that no
// hazard reaches where the player waits (HazardClearance.h): what
// goes wrong only when a level is built is reported like a content problem, as
// "scenes/level.json at saved level N (levels/...): what went wrong". The save file goes to a
// scratch directory that is removed afterwards.
std::vector<std::string> BuildLevels(const std::filesystem::path& contentDir, engine::ContentLibrary& checked) {
    std::vector<std::string> problems;
    const engine::Object* design = checked.Asset("design");
    const game::GameDesignAsset* asset = design ? design->GetComponent<game::GameDesignAsset>() : nullptr;
    if (!asset || asset->levels.empty()) return problems;
    std::set<int> levels;
    for (int i = 0; i < int(asset->levels.size()); ++i) levels.insert(i);
    for (int e = 1; e < game::WaterController::kEnvironmentCount; ++e)
        levels.insert(e * game::WaterController::kLevelsPerEnvironment);

    std::set<std::string> seen;
    std::string scratch = (std::filesystem::temp_directory_path() / "flexfling-validate-XXXXXX").string();
    if (!::mkdtemp(scratch.data())) return {"cannot make a scratch directory to build the levels in"};
    for (int level : levels) {
        const std::string where = "scenes/level.json at saved level " + std::to_string(level) + " (" +
                                  asset->levels[std::size_t(level) % asset->levels.size()].name + ".json): ";
        std::vector<std::string> logged, hazards;  // hazards: of this level, never folded together
        engine::Log::Sink previous = engine::Log::SetSink([&](engine::LogLevel l, std::string_view text) {
            if (l >= engine::LogLevel::Error) logged.emplace_back(text);
        });
        {
            game::SessionOptions session;
            session.savedLevel = level;
            engine::RunnerSettings settings = LevelRunnerSettings(contentDir, scratch, std::move(session));
            settings.keepTrace = false;
            engine::HeadlessRunner run(std::move(settings));
            // The first frame copies the level in; the next ones break its decks up.
            if (run.Load() && run.Frames(1) == engine::StepResult::Done) {
                long fragments = 0;
                for (const engine::MeshFracture* f : run.world().FindAll<engine::MeshFracture>(true))
                    fragments += f->fragmentCount;
                if (fragments > kMaxLevelFragments)
                    logged.push_back("the decks break into " + std::to_string(fragments) + " fragments, more than " +
                                     std::to_string(kMaxLevelFragments));
                else if (run.Frames(2) == engine::StepResult::Done)
                    hazards = game::HazardClearance::Problems(run.world());
            }
        }
        engine::Log::SetSink(std::move(previous));
        // A fault of a template shows at each environment it is built in: once is enough.
        for (const std::string& line : logged)
            if (seen.insert(line).second) problems.push_back(where + line);
        for (const std::string& line : hazards) problems.push_back(where + line);
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return problems;
}

}  // namespace

int RunValidate(const Options& options) {
    std::error_code ec;
    if (!std::filesystem::is_directory(options.contentDir, ec)) {
        std::fprintf(stderr, "flexfling validate: content directory '%s' not found\n", options.contentDir.c_str());
        return 2;
    }
    RegisterAllTypes(engine::TypeRegistry::Global());
    engine::ContentLibrary library(options.contentDir);
    library.ValidateAll();
    // Only content that loads can be built.
    const std::vector<std::string> built =
        library.errors().empty() ? BuildLevels(options.contentDir, library) : std::vector<std::string>{};
    for (const std::string& e : library.errors()) std::fprintf(stderr, "%s\n", e.c_str());
    for (const std::string& e : built) std::fprintf(stderr, "%s\n", e.c_str());
    for (const std::string& w : library.warnings()) std::fprintf(stderr, "warning: %s\n", w.c_str());
    const std::size_t errors = library.errors().size() + built.size(), warnings = library.warnings().size();
    if (errors > 0) {
        std::fprintf(stderr, "flexfling validate: %zu problem%s%s in %s\n", errors, errors == 1 ? "" : "s",
                     warnings ? (" and " + std::to_string(warnings) + " warning" + (warnings == 1 ? "" : "s")).c_str() : "",
                     options.contentDir.c_str());
        return 2;
    }
    if (warnings > 0) {
        // The game loads this content and works around each fault, but it is still a fault.
        std::fprintf(stderr, "flexfling validate: %zu warning%s in %s (the game loads, working around them)\n",
                     warnings, warnings == 1 ? "" : "s", options.contentDir.c_str());
        return 1;
    }
    std::printf("flexfling validate: %s: no problems\n", options.contentDir.c_str());
    return 0;
}

}  // namespace app

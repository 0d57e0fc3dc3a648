// `flexfling validate`: the shipped content must validate clean (so CI fails on any problem
// or warning in it), and the exit code tells errors from faults the game works around.
#include "app/common/Commands.h"

#include "support/OutputCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

struct Validated {
    int code = -1;
    std::string out, err;
};

Validated Validate(const std::string& contentDir) {
    app::Options options;
    options.command = "validate";
    options.contentDir = contentDir;
    testsupport::OutputCapture capture;
    Validated v;
    v.code = app::RunValidate(options);
    const testsupport::CapturedOutput printed = capture.Finish();
    v.out = printed.out;
    v.err = printed.err;
    return v;
}

TEST(ValidateCommand, TheShippedContentHasNoProblemsAndNoWarnings) {
    Validated v = Validate(FF_SOURCE_DIR "/content");
    EXPECT_EQ(v.code, 0) << v.err;
    EXPECT_EQ(v.err, "");
}

TEST(ValidateCommand, WarningsFailWithOneAndErrorsWithTwo) {
    testsupport::TempDir dir;
    std::ofstream(dir / "design.json") << R"({"name": "design", "components": [{"type": "GameDesignAsset",
        "terrainsSpeedMultipliers": [{"key": "ice", "value": 1}, {"key": "ice", "value": 2}]}]})";
    Validated v = Validate(dir.path().string());
    EXPECT_EQ(v.code, 1) << v.err;
    EXPECT_NE(v.err.find("warning: design.json: design: GameDesignAsset.terrainsSpeedMultipliers[1]: Repeating Key"),
              std::string::npos)
        << v.err;
    EXPECT_NE(v.err.find("flexfling validate: 1 warning in "), std::string::npos) << v.err;

    std::ofstream(dir / "broken.json") << R"({"name": "broken", "components": [{"type": "NoSuchType"}]})";
    v = Validate(dir.path().string());
    EXPECT_EQ(v.code, 2) << v.err;
    EXPECT_NE(v.err.find("1 problem and 1 warning"), std::string::npos) << v.err;
}

// What goes wrong only when a level is built (a creation hook's error, a level that breaks
// into too many fragments) fails validate too, named by the saved level and its template.
TEST(ValidateCommand, EveryLevelIsBuiltAsTheGameBuildsIt) {
    testsupport::TempDir dir;
    std::filesystem::copy(FF_SOURCE_DIR "/content", dir.path(), std::filesystem::copy_options::recursive);
    auto edit = [&](const std::string& file, const std::function<void(std::string&)>& change) {
        std::ifstream in(dir / file);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        change(text);
        std::ofstream(dir / file, std::ios::trunc) << text;
    };
    // A deck piece without its renderer: every field is fine, the piece cannot be built.
    edit("levels/level_02.json", [](std::string& t) {
        const std::size_t at = t.find(R"({"type": "MeshRenderer", "color": "#d9b382"},)");
        ASSERT_NE(at, std::string::npos);
        t.erase(at, std::string(R"({"type": "MeshRenderer", "color": "#d9b382"},)").size());
    });
    // Every deck of the third level at the most fragments a deck may have.
    edit("levels/level_03.json", [](std::string& t) {
        for (std::size_t at = t.find("\"fragmentCount\": "); at != std::string::npos; at = t.find("\"fragmentCount\": ", at + 1)) {
            const std::size_t end = t.find_first_of(",}", at);
            t.replace(at, end - at, "\"fragmentCount\": 256");
        }
    });
    Validated v = Validate(dir.path().string());
    EXPECT_EQ(v.code, 2) << v.err;
    EXPECT_NE(v.err.find("scenes/level.json at saved level 1 (levels/level_02.json): PathDeck on 'Level02/Path/Segment0/Deck0' "
                         "needs a Spline on it or above it and a MeshRenderer on it"),
              std::string::npos)
        << v.err;
    EXPECT_NE(v.err.find("scenes/level.json at saved level 2 (levels/level_03.json): the decks break into 2816 fragments, "
                         "more than 2048"),
              std::string::npos)
        << v.err;
    EXPECT_NE(v.err.find("flexfling validate: 2 problems"), std::string::npos) << v.err;
}

}  // namespace

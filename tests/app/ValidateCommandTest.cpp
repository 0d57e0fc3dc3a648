// `flexfling validate`: the shipped content must validate clean (so CI fails on any problem
// or warning in it), and the exit code tells errors from faults the game works around.
#include "app/Commands.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

struct Validated {
    int code = -1;
    std::string out, err;
};

Validated Validate(const std::string& contentDir) {
    app::Options options;
    options.command = "validate";
    options.contentDir = contentDir;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    Validated v;
    v.code = app::RunValidate(options);
    v.out = ::testing::internal::GetCapturedStdout();
    v.err = ::testing::internal::GetCapturedStderr();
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

}  // namespace

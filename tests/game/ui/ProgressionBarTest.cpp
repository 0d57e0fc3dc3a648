// The progression bars' authored limits and their behaviour with settings outside them: a
// screen with groups of fewer than two levels, too few marks, names or milestones is refused
// when content loads, with the field at fault; a bar given such settings by code never reads
// out of range.
#include "app/common/Registration.h"
#include "engine/content/ContentLibrary.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/scene/World.h"
#include "game/ui/EnvironmentProgressionBar.h"
#include "game/ui/LevelProgressionBar.h"
#include "support/TestSession.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// The fixture's set-up runs before every test while the global registry lasts for the whole
// process, so only the first call registers the types.
void RegisterOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    app::RegisterAllTypes(engine::TypeRegistry::Global());
}

// A template holding one environment bar with marks M0.., icons and checkmarks; `fields`
// replaces or adds fields of the component.
std::string EnvBarFile(int n, int marks, int pictures, int labels, int milestones, const std::string& extra = "") {
    // Builds a JSON array of numbered names: a count of 2 with prefix M gives ["M0", "M1"], and a
    // count of 0 gives [].
    auto list = [](const char* prefix, int count) {
        std::string s = "[";
        for (int i = 0; i < count; ++i) s += std::string(i ? ", " : "") + "\"" + prefix + std::to_string(i) + "\"";
        return s + "]";
    };
    std::string children;
    // Creates as many M, B and C children as the longer list needs, so each mark and milestone
    // named above has an object and only the counts can be at fault. Ten marks and two milestones
    // give M0 to M9, B0 to B9 and C0 to C9. The minimum of 1 keeps a child in the template even
    // when both counts are 0.
    const int objects = std::max({marks, milestones, 1});
    for (int i = 0; i < objects; ++i)
        children += std::string(i ? ", " : "") + "{\"name\": \"M" + std::to_string(i) + "\"}, {\"name\": \"B" +
                    std::to_string(i) + "\"}, {\"name\": \"C" + std::to_string(i) + "\"}";
    return R"({"name": "Screen", "components": [{"type": "EnvironmentProgressionBar", "levelsToUnlockNewEnv": )" +
           std::to_string(n) + ", \"levelsFilledImage\": " + list("M", marks) + ", \"enviromentsSprites\": " +
           list("pic", pictures) + ", \"envLabels\": " + list("name", labels) + ", \"bonusGemsImages\": " +
           list("B", milestones) + ", \"bonusCheckmarkImages\": " + list("C", milestones) + extra +
           "}], \"children\": [" + children + "]}";
}

// Every test works in its own temporary content directory. Problems writes one template there,
// loads it through the real content library and hands back the errors, so the limits are tested
// along the same path as authored files.
class BarContent : public ::testing::Test {
protected:
    void SetUp() override {
        // The types must be known before a template is loaded, because the JSON refers to its
        // components by type name.
        RegisterOnce();
        // Opening a file for writing does not create missing directories, so the folder has to be
        // there before the first template is written.
        std::filesystem::create_directories(dir_ / "templates");
    }
    // The problems of loading `text` as templates/screen.
    std::vector<std::string> Problems(const std::string& text) {
        // The stream is a temporary, closed at the end of this statement, so the whole text is on
        // disk before the library reads it. Each call overwrites the previous case.
        std::ofstream(dir_ / "templates/screen.json") << text;
        // A new library for each call keeps templates and errors of an earlier case out of this
        // one.
        engine::ContentLibrary library(dir_.path());
        library.Template("templates/screen");
        return library.errors();
    }
    testsupport::TempDir dir_;
};

TEST_F(BarContent, TheEnvironmentBarsLimitsAreCheckedWhenContentLoads) {
    struct Case {
        const char* what;
        std::string file;
        std::string problem;  // empty: loads
    };
    const std::string at = "templates/screen.json: Screen: EnvironmentProgressionBar.";
    // The numbers are group size, marks, pictures, labels and milestones. For example, (10, 9, 3,
    // 3, 2) gives nine marks to a group of ten, so the marks field is at fault. The milestones
    // needed vary with the group: 2 for groups of 10, but 3 for groups of 3.
    const Case cases[] = {
        {"the shipped shape", EnvBarFile(10, 10, 3, 3, 2), ""},
        {"groups of two", EnvBarFile(2, 2, 1, 1, 2), ""},
        {"groups of three need three milestones", EnvBarFile(3, 3, 3, 3, 3), ""},
        {"groups of one", EnvBarFile(1, 1, 3, 3, 2),
         at + "levelsToUnlockNewEnv: must be at least 2 (half of it marks a milestone), got 1"},
        {"groups of zero", EnvBarFile(0, 1, 3, 3, 2), at + "levelsToUnlockNewEnv: must be at least 2"},
        {"a mark missing", EnvBarFile(10, 9, 3, 3, 2),
         at + "levelsFilledImage: needs a mark for each of the 10 levels of a group, got 9"},
        {"a name missing", EnvBarFile(10, 10, 3, 2, 2), at + "envLabels: needs a name for each of the 3 pictures, got 2"},
        {"no picture", EnvBarFile(10, 10, 0, 0, 2), at + "enviromentsSprites: needs one picture per environment, 1 to 3, got 0"},
        {"more pictures than worlds", EnvBarFile(10, 10, 4, 4, 2), at + "enviromentsSprites: needs one picture per environment"},
        {"groups of three with two milestones", EnvBarFile(3, 3, 3, 3, 2),
         at + "bonusGemsImages: needs 3 milestone icons for groups of 3, got 2"},
        {"one milestone", EnvBarFile(10, 10, 3, 3, 1), at + "bonusCheckmarkImages: needs 2 checkmarks for groups of 10, got 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> problems = Problems(c.file);
        if (c.problem.empty()) {
            // The message is built only when the check fails, so front() is not called on an empty
            // list.
            EXPECT_TRUE(problems.empty()) << problems.front();
            continue;
        }
        bool found = false;
        // Every problem is searched because one file can break several limits: with one milestone,
        // both the icons and the checkmarks are too few. A match at position 0 lets a case give
        // just the start of a message, as the groups of zero do.
        for (const std::string& p : problems) found = found || p.find(c.problem) == 0;
        EXPECT_TRUE(found) << (problems.empty() ? std::string("no problem reported") : problems.front());
    }
}

TEST_F(BarContent, TheLevelBarNeedsAFillAndACurrentLookForEveryLabel) {
    // The template has two labels, so each list that is given needs two entries. Only one current
    // object exists, as the case that loads leaves that list out.
    auto file = [](const std::string& fields) {
        return R"({"name": "Bar", "components": [{"type": "LevelProgressionBar", "levelsText": ["L0", "L1"], )" + fields +
               R"(}], "children": [{"name": "L0", "components": [{"type": "UiText"}]},
               {"name": "L1", "components": [{"type": "UiText"}]}, {"name": "F0"}, {"name": "F1"}, {"name": "C0"}]})";
    };
    const std::string at = "templates/screen.json: Bar: LevelProgressionBar.";
    struct Case {
        std::string fields, problem;  // problem empty: loads
    };
    const Case cases[] = {
        {R"("levelsFill": ["F0"])", at + "levelsFill: needs an entry for every label of levelsText (2), got 1"},
        {R"("levelsFill": ["F0", "F1"], "levelsCurrent": ["C0"])",
         at + "levelsCurrent: needs an entry for every label of levelsText (2), got 1"},
        {R"("levelsFill": ["F0", "F1"])", ""},  // no current look at all is allowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        std::vector<std::string> problems = Problems(file(c.fields));
        if (c.problem.empty()) {
            EXPECT_TRUE(problems.empty()) << problems.front();
            continue;
        }
        ASSERT_FALSE(problems.empty());
        // Here the first problem must equal the expected text in full, unlike the prefix search
        // for the environment bar.
        EXPECT_EQ(problems.front(), c.problem);
    }
}

// Most calls here have no expectation of their own: the test passes by getting through them
// without a crash. Levels and indices are chosen on both sides of the valid range.
TEST(BarLimits, ABarWithSettingsOutsideTheLimitsNeverReadsOutOfRange) {
    testsupport::TestSession reg(9);
    engine::Object& o = reg.world.CreateObject("Screen");
    auto& env = o.AddComponent<game::EnvironmentProgressionBar>();
    env.levelsToUnlockNewEnv = 1;  // groups of one, nothing else authored
    env.SetupProgressionBar(9);
    env.CheckToEnableCheckmark(0);
    env.CheckToEnableCheckmark(-3);
    EXPECT_FALSE(env.AnimateProgressionBar(9)) << "no picture: nothing to unlock";
    env.enviromentsSprites = {"a"};
    // With a group size of 0 and a negative level there is no valid division into groups, yet the
    // index must settle on 0, the only picture there is.
    env.levelsToUnlockNewEnv = 0;
    env.SetupProgressionBar(-7);
    EXPECT_EQ(env.newUnlockedEnviromentIndex, 0);

    auto& bar = o.AddComponent<game::LevelProgressionBar>();
    // Resizing yields five empty handles while the list of fills stays empty, so the bar meets
    // both missing objects and lists of unequal length.
    bar.levelsText.resize(5);  // labels whose objects are gone, no fills
    bar.SetupProgressionBar(7);
    bar.SetUnlockStatus(12, true);
    bar.SetUnlockStatus(-1, true);
    bar.SetCurrent(12, true);
    bar.SetCurrent(-1, true);
    bar.AnimateProgressionBar(-4);
    // Runs one second of game time, so anything the calls above leave to later frames is exercised
    // as well.
    for (int i = 0; i < 60; ++i) engine::RunFrame(reg.world, 1.0f / 60.0f);
}

}  // namespace

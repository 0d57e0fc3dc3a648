// The screen `flexfling play` shows when a level cannot be built, rendered offscreen on two
// portrait phones: the problems are there to read (light text on the dark panel, kept inside
// the screen), not an empty world.
#include "ShotSupport.h"

#include "app/common/ProblemScreen.h"

#include <string>
#include <vector>

namespace {

struct Phone {
    const char* name;
    int width, height;
};
const Phone kPhones[] = {{"540x960", 540, 960}, {"1080x2400", 1080, 2400}};

class ProblemScreenShot : public ::testing::TestWithParam<Phone> {};

TEST_P(ProblemScreenShot, TheProblemsAreReadableOnTheScreen) {
    const Phone& phone = GetParam();
    shot::Renderer renderer(phone.width, phone.height, FF_SOURCE_DIR "/content");
    if (!renderer.Ready()) GTEST_SKIP() << "no offscreen GL context: " << renderer.why();
    const std::vector<std::string> problems = {
        "templates/saw.json: SawObstacle: Mover.translationDelay: must be greater than -1 (a cycle lasts 1 + "
        "translationDelay phase units), got -1.000000",
        "levels/level_03.json: Level03/Obstacles/Saw0: template: template \"templates/saw\" has errors (see "
        "templates/saw.json)",
    };
    app::ProblemScreen screen(problems);
    screen.Frame(1.0f / 60.0f);
    const shot::Image image = renderer.Render(screen.world());
    shot::Keep(image, std::string("problem-screen-") + phone.name);

    const int w = image.width, h = image.height;
    auto light = [](const shot::Rgb& c) { return c.r > 150 && c.g > 150 && c.b > 150; };
    // The text sits in the upper part of the panel, left-aligned, wrapped inside the screen.
    EXPECT_GT(image.Fraction(0, h / 2, w, h, light), 0.01) << "text in the upper half";
    EXPECT_GT(image.Fraction(0, h / 2, w / 2, h, light), image.Fraction(w / 2, h / 2, w, h, light))
        << "left-aligned";
    EXPECT_EQ(image.Fraction(0, 0, w / 40, h, light), 0.0) << "nothing runs off the left edge";
    EXPECT_EQ(image.Fraction(w - w / 40, 0, w, h, light), 0.0) << "nothing runs off the right edge";
    // The panel is dark, not the sky of an empty level.
    const shot::Rgb panel = image.At(w / 2, h / 20);
    EXPECT_LT(std::max({panel.r, panel.g, panel.b}), 60);
}

INSTANTIATE_TEST_SUITE_P(Phones, ProblemScreenShot, ::testing::ValuesIn(kPhones),
                         [](const auto& info) { return std::string("p") + std::to_string(info.param.width); });

}  // namespace

#include "engine/input/Input.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Reads the pointer where game code does: in the per-frame update.
struct PointerReader : Component {
    std::vector<std::string> frames;
    void OnUpdate() override {
        Input& in = world().Service<Input>();
        std::string s;
        s += in.wentDown() ? 'D' : '-';
        s += in.held() ? 'H' : '-';
        s += in.released() ? 'R' : '-';
        frames.push_back(s);
    }
};

// Each frame is written as the pointer states the input sees during it: 'H' held, 'U' up.
// All but the last are polls the window makes while pumping events before the frame; the last
// is the frame's own Input phase.
std::vector<std::string> Play(const std::vector<std::string>& frames) {
    World world;
    ScriptedPointer pointer;
    Input& input = world.Service<Input>();
    input.SetSource(&pointer);
    auto& reader = world.CreateObject("reader").AddComponent<PointerReader>();
    for (const std::string& polls : frames) {
        for (std::size_t i = 0; i < polls.size(); ++i) {
            if (polls[i] == 'H') pointer.Press();
            else pointer.Release();
            if (i + 1 < polls.size()) input.Poll();
        }
        RunFrame(world, 1.0f / 60.0f);
    }
    return reader.frames;
}

}  // namespace

TEST(Input, ThreeWaysPerFrame) {
    struct Case {
        const char* name;
        std::vector<std::string> polls;
        std::vector<std::string> expected;  // wentDown, held, released per frame
    };
    const Case cases[] = {
        {"press, hold, release", {"H", "H", "H", "U", "U"}, {"DH-", "-H-", "-H-", "--R", "---"}},
        {"never pressed", {"U", "U"}, {"---", "---"}},
        {"one-frame press", {"U", "H", "U"}, {"---", "DH-", "--R"}},
        {"press and release inside one frame", {"HU", "U", "U"}, {"DH-", "--R", "---"}},
        {"release and press inside one frame", {"H", "UH", "H"}, {"DH-", "DHR", "-H-"}},
        {"press, release, press inside one frame", {"HUH", "H", "H"}, {"DH-", "DHR", "-H-"}},
        {"press between frames counts in the next", {"UH", "H"}, {"DH-", "-H-"}},
        {"two separate taps", {"H", "U", "H", "U"}, {"DH-", "--R", "DH-", "--R"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Play(c.polls), c.expected) << c.name;
}

TEST(Input, WithoutSourceNothingIsHeldAndPositionFollowsTheSource) {
    World world;
    Input& input = world.Service<Input>();
    RunFrame(world, 1.0f / 60.0f);
    EXPECT_FALSE(input.held());
    EXPECT_FALSE(input.wentDown());

    ScriptedPointer pointer;
    input.SetSource(&pointer);
    pointer.MoveTo({120.0f, 48.0f});
    pointer.Press();
    input.Poll();
    EXPECT_TRUE(input.held());
    EXPECT_EQ(input.position(), Vec2(120.0f, 48.0f));

    // Clearing the source mid-press reads as a release, and the last position stays.
    input.SetSource(nullptr);
    RunFrame(world, 1.0f / 60.0f);
    EXPECT_FALSE(input.held());
    EXPECT_EQ(input.position(), Vec2(120.0f, 48.0f));
}

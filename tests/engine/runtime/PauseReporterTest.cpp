/*
 * Feeds a pause reporter repeated states and checks that a component hears only the changes, while
 * the return value tells the caller whether the call was one.
 */
#include "engine/runtime/PauseReporter.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {
struct PauseListener : Component {
    std::vector<bool>* seen = nullptr;
    // The pointer is used unchecked, so it must be set before the first change is reported.
    void OnApplicationPause(bool paused) override { seen->push_back(paused); }
};
}  // namespace

TEST(PauseReporter, RepeatedNotificationsReachComponentsOncePerChange) {
    World world;
    std::vector<bool> seen;
    world.CreateObject("listener").AddComponent<PauseListener>().seen = &seen;
    PauseReporter reporter(world);
    EXPECT_FALSE(reporter.SetPaused(false));  // starts resumed
    EXPECT_TRUE(reporter.SetPaused(true));
    EXPECT_FALSE(reporter.SetPaused(true));
    EXPECT_TRUE(reporter.paused());
    EXPECT_TRUE(reporter.SetPaused(false));
    EXPECT_FALSE(reporter.SetPaused(false));
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

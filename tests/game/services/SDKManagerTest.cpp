/*
 * Puts an SDKManager into a small world, with recording services in place of the real ones, and
 * checks what it does through the shared journal, its log lines and its trace events. AddManager
 * imitates a scene load, during which the manager claims the instance and gets its services; the
 * first frame then starts them. After that the tests raise game events, send pauses, or add and
 * destroy managers. The instance and the events are static, so each test has to clear its world.
 */
#include "game/services/SDKManager.h"

#include "engine/platform/DeviceId.h"
#include "engine/platform/Log.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/runtime/RunnerHooks.h"
#include "game/core/GameEvents.h"
#include "game/services/AttributionAgent.h"
#include "game/services/RecordingServices.h"
#include "support/GameRegistries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game::SDKManager;

namespace {

class SDKManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldSink = engine::Log::SetSink([this](engine::LogLevel, std::string_view t) { log.emplace_back(t); });
        engine::RunnerHooks::SetTraceSink([this](std::string_view event, const nlohmann::json& args) {
            // Other trace events pass through the same sink and are dropped. The arguments are
            // kept as compact JSON, so a test can compare them as text.
            if (event == SDKManager::kTraceEvent) traces.push_back(args.dump());
        });
    }
    void TearDown() override {
        // The world goes first, while the sinks and the journal still exist for anything its
        // objects write as they are destroyed.
        reg.world.Clear();
        engine::RunnerHooks::SetTraceSink(nullptr);
        engine::Log::SetSink(std::move(oldSink));
    }

    // A scene object with an SDKManager, as a scene load makes it.
    SDKManager& AddManager(const std::string& name = "Services") {
        reg.world.BeginLoad();
        engine::Object& root = reg.world.CreateObject("Scene");
        engine::Object& o = reg.world.CreateObject(name, &root);
        auto& m = o.AddComponent<SDKManager>();
        m.adsSdkKey = "ads-key";
        m.attributionTokenAndroid = "android-token";
        m.attributionTokenIOS = "ios-token";
        reg.world.EndLoad();
        return m;
    }
    void Frame() { engine::RunFrame(reg.world, 1.0f / 60.0f); }
    std::vector<std::string> Reports() const { return rec.Entries("analytics.Report"); }

    testsupport::RecordingServices rec;  // before the world: the services write into it
    testsupport::GameRegistries reg;
    std::vector<std::string> log;
    std::vector<std::string> traces;
    engine::Log::Sink oldSink;
};

TEST_F(SDKManagerTest, TheServicesStartOnTheFirstFrameInOrder) {
    SDKManager& m = AddManager();
    EXPECT_EQ(SDKManager::Instance(), &m);
    // The load has already made this manager the instance, yet no service has been called.
    EXPECT_TRUE(rec.journal.empty()) << "nothing starts before the first frame";
    Frame();
    // The SDK key and the user id have to come before ads.Initialize. Both attribution tokens were
    // set, and the Android one is used here.
    EXPECT_EQ(rec.journal, (std::vector<std::string>{
                               "ads.SetSdkKey ads-key",
                               "ads.SetUserId " + engine::DeviceId::Get(),
                               "ads.SetVerboseLogging on",
                               "ads.Initialize",
                               "attribution.Start token=android-token production=1 allowSuppress=1 info=1 background=1",
                               "analytics.Initialize",
                           }));
    Frame();
    // Four ads calls, one attribution start and one analytics start make six; a second start would
    // raise the count.
    EXPECT_EQ(rec.journal.size(), 6u) << "started once";
}

TEST_F(SDKManagerTest, TheAttributionComponentLivesOnItsOwnObjectForTheWholeRunAndReportsPauses) {
    AddManager();
    Frame();
    auto agents = reg.world.FindAll<game::AttributionAgent>();
    ASSERT_EQ(agents.size(), 1u);
    EXPECT_EQ(agents[0]->object().name(), game::AttributionAgent::kObjectName);
    // The manager sits below the scene root, but the agent's object has no parent, so it does not
    // depend on that root.
    EXPECT_EQ(agents[0]->object().parent(), nullptr);
    reg.world.NotifyApplicationPause(true);
    reg.world.NotifyApplicationPause(false);
    EXPECT_EQ(rec.Entries("attribution.Pause"),
              (std::vector<std::string>{"attribution.Pause on", "attribution.Pause off"}));
    EXPECT_EQ(rec.Entries("analytics.Pause"), (std::vector<std::string>{"analytics.Pause on", "analytics.Pause off"}));
}

TEST_F(SDKManagerTest, EachLevelEventIsReportedWithItsLogLineStageAndValue) {
    AddManager();
    Frame();
    // The rows share the saved level, so their order matters: the third completes level 0 and
    // advances it, and the fourth therefore reports level 1.
    const struct {
        void (*raise)();
        const char* logLine;
        const char* report;
        const char* trace;
    } cases[] = {
        {&game::GameEvents::InvokeLevelStartedEvent, "LEVEL STARTED EVENT",
         "analytics.Report started Level_start Level 0", R"(["started","Level_start","Level 0"])"},
        {&game::GameEvents::InvokeLevelFailedEvent, "LEVEL FAILED EVENT",
         "analytics.Report failed Level_fail Level 0 value=0", R"(["failed","Level_fail","Level 0","0"])"},
        // Completion reports the level just completed, before the saved level advanced.
        {&game::GameEvents::InvokeLevelCompletedEvent, "LEVEL COMPLETED EVENT",
         "analytics.Report completed Level_complete Level 0 value=0",
         R"(["completed","Level_complete","Level 0","0"])"},
        {&game::GameEvents::InvokeLevelStartedEvent, "LEVEL STARTED EVENT",
         "analytics.Report started Level_start Level 1", R"(["started","Level_start","Level 1"])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        log.clear();
        traces.clear();
        // The log and the traces are cleared for each row, but the journal keeps growing, so the
        // row is checked by one added report.
        const std::size_t before = Reports().size();
        c.raise();
        EXPECT_EQ(log, std::vector<std::string>{c.logLine});
        ASSERT_EQ(Reports().size(), before + 1);
        EXPECT_EQ(Reports().back(), c.report);
        EXPECT_EQ(traces, std::vector<std::string>{c.trace});
    }
}

TEST_F(SDKManagerTest, TheStageCarriesTheLevelExactlyAsTheEventDoes) {
    AddManager();
    Frame();
    // Raising the event directly bypasses the saved level, so any number can be tried. It must
    // appear as plain digits, with its sign and without padding or grouping: 1234567 gives "Level
    // 1234567".
    for (int32_t level : {0, 9, 10, 1234567, -3}) game::GameEvents::OnLevelStarted.Raise(level);
    game::GameEvents::OnLevelFailed.Raise(12, 345);
    EXPECT_EQ(Reports(), (std::vector<std::string>{
                             "analytics.Report started Level_start Level 0",
                             "analytics.Report started Level_start Level 9",
                             "analytics.Report started Level_start Level 10",
                             "analytics.Report started Level_start Level 1234567",
                             "analytics.Report started Level_start Level -3",
                             "analytics.Report failed Level_fail Level 12 value=345",
                         }));
}

TEST_F(SDKManagerTest, ADuplicateRemovesItsObjectWithoutSubscribingOrStarting) {
    SDKManager& first = AddManager();
    Frame();
    // Loads a second manager while the first is alive. It must leave the instance alone and get no
    // services.
    SDKManager& second = AddManager("Services (copy)");
    EXPECT_EQ(SDKManager::Instance(), &first);
    EXPECT_EQ(second.ads(), nullptr);
    // Taken while the object still exists. `second` dangles after the next frame, whereas the
    // handle then reads as false.
    engine::ObjectHandle copy = second.object().handle();
    Frame();
    EXPECT_FALSE(copy) << "the duplicate's object is gone";
    EXPECT_EQ(rec.made, 1);
    EXPECT_EQ(rec.Entries("ads.Initialize").size(), 1u);
    game::GameEvents::OnLevelStarted.Raise(2);
    // One event gives one report; a subscribed duplicate would have made it two.
    EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(SDKManagerTest, TheLiveInstanceStopsReportingWhenDestroyed) {
    SDKManager& m = AddManager();
    Frame();
    // Destroys the object at once, so `m` must not be used afterwards. The recorder lives on, so a
    // subscription left behind would show up in the journal.
    reg.world.DestroyNow(m.object());
    EXPECT_EQ(SDKManager::Instance(), nullptr);
    game::GameEvents::OnLevelStarted.Raise(1);
    EXPECT_TRUE(Reports().empty());
    // A later run's manager becomes the instance again.
    SDKManager& next = AddManager();
    EXPECT_EQ(SDKManager::Instance(), &next);
    // No frame has run since the second AddManager, so this also shows that the services are made
    // during the load and only started later.
    EXPECT_EQ(rec.made, 2);
}

}  // namespace

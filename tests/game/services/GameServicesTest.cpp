// The run's outside services as the session starts them: the order of the calls, the
// attribution agent, the progression reports of the level events, and their end with the run.
#include "game/services/GameServices.h"

#include "engine/platform/DeviceId.h"
#include "engine/platform/Log.h"
#include "engine/runtime/RunnerHooks.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"
#include "game/flow/LevelFlow.h"
#include "game/services/AttributionAgent.h"
#include "game/services/RecordingServices.h"
#include "game/session/Session.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using game::GameServices;

namespace {

// Two process-wide hooks, the log sink and the trace sink, are pointed at this fixture's vectors,
// while the session on a fresh world gets services that write each call into `rec`. A test can
// then compare the calls made, the lines logged and the events traced separately.
class GameServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetSink hands back the sink it replaces. It is kept because the new one captures `this`
        // and must be swapped out before the fixture is destroyed.
        oldSink = engine::Log::SetSink([this](engine::LogLevel, std::string_view t) { log.emplace_back(t); });
        engine::RunnerHooks::SetTraceSink([this](std::string_view event, const nlohmann::json& args) {
            // Other trace events come through the same hook and are dropped here. The arguments
            // are kept as compact JSON text, which the tests compare literally.
            if (event == GameServices::kTraceEvent) traces.push_back(args.dump());
        });
    }
    void TearDown() override {
        // The world goes first, so anything its teardown logs or traces still finds the sinks and
        // their vectors in place.
        world.reset();
        engine::RunnerHooks::SetTraceSink(nullptr);
        engine::Log::SetSink(std::move(oldSink));
    }

    // Opens the world's session with the recording services and known settings.
    game::Session& Open() {
        game::ServiceSettings settings;
        settings.adsSdkKey = "ads-key";
        settings.attributionTokenAndroid = "android-token";
        settings.attributionTokenIOS = "ios-token";
        game::SessionOptions options;
        options.dataDirectory = data.path();
        options.makeServices = rec.Factory();
        game::Session& session = world->Service<game::Session>();
        session.Open(nullptr, {}, settings, std::move(options));
        return session;
    }
    std::vector<std::string> Reports() const { return rec.Entries("analytics.Report"); }

    testsupport::RecordingServices rec;  // before the world: the services write into it
    testsupport::TempDir data;
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    std::vector<std::string> log;
    std::vector<std::string> traces;
    engine::Log::Sink oldSink;
};

TEST_F(GameServicesTest, TheServicesStartInOrderWhenTheSessionOpensAndOnlyOnce) {
    game::Session& session = Open();
    // The full journal is compared, so an extra call or a swapped pair fails. Both tokens were
    // set, yet the start carries the Android one; the iOS token is seen just in the settings given
    // to the factory.
    EXPECT_EQ(rec.journal, (std::vector<std::string>{
                               "ads.SetSdkKey ads-key",
                               "ads.SetUserId " + engine::DeviceId::Get(),
                               "ads.SetVerboseLogging on",
                               "ads.Initialize",
                               "attribution.Start token=android-token production=1 allowSuppress=1 info=1 background=1",
                               "analytics.Initialize",
                           }));
    EXPECT_EQ(rec.settings.attributionTokenIOS, "ios-token") << "the factory is given every setting";
    // The second call brings empty settings and no factory. It must leave the running services
    // alone: still one set made, still the six journal entries from the first call.
    session.Open(nullptr, {}, {}, {});
    EXPECT_EQ(rec.made, 1) << "a session opens once";
    EXPECT_EQ(rec.journal.size(), 6u);
}

TEST_F(GameServicesTest, TheAttributionComponentLivesOnItsOwnObjectForTheWholeRunAndReportsPauses) {
    Open();
    auto agents = world->FindAll<game::AttributionAgent>();
    ASSERT_EQ(agents.size(), 1u);
    EXPECT_EQ(agents[0]->object().name(), game::AttributionAgent::kObjectName);
    EXPECT_EQ(agents[0]->object().parent(), nullptr);
    // One notification to the world has to reach both attribution and analytics, once for each
    // direction.
    world->NotifyApplicationPause(true);
    world->NotifyApplicationPause(false);
    EXPECT_EQ(rec.Entries("attribution.Pause"),
              (std::vector<std::string>{"attribution.Pause on", "attribution.Pause off"}));
    EXPECT_EQ(rec.Entries("analytics.Pause"), (std::vector<std::string>{"analytics.Pause on", "analytics.Pause off"}));
}

TEST_F(GameServicesTest, EachLevelEventIsReportedWithItsLogLineStageAndValue) {
    Open();
    game::LevelFlow& flow = game::LevelFlow::Of(*world);
    // The rows share one world and depend on their order: completing level 0 in the third row
    // advances the saved level, so the start in the fourth reports "Level 1". A start has no
    // value, hence three trace elements; a fail or completion adds the value as a string, "0", for
    // four.
    const struct {
        void (game::LevelFlow::*raise)();
        const char* logLine;
        const char* report;
        const char* trace;
    } cases[] = {
        {&game::LevelFlow::StartLevel, "LEVEL STARTED EVENT", "analytics.Report started Level_start Level 0",
         R"(["started","Level_start","Level 0"])"},
        {&game::LevelFlow::FailLevel, "LEVEL FAILED EVENT", "analytics.Report failed Level_fail Level 0 value=0",
         R"(["failed","Level_fail","Level 0","0"])"},
        // Completion reports the level just completed, before the saved level advanced.
        {&game::LevelFlow::CompleteLevel, "LEVEL COMPLETED EVENT",
         "analytics.Report completed Level_complete Level 0 value=0", R"(["completed","Level_complete","Level 0","0"])"},
        {&game::LevelFlow::StartLevel, "LEVEL STARTED EVENT", "analytics.Report started Level_start Level 1",
         R"(["started","Level_start","Level 1"])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        // The log and traces are emptied for each row, so the exact comparisons below mean one
        // line and one trace per event. The journal keeps growing, so reports are counted from
        // `before` instead.
        log.clear();
        traces.clear();
        const std::size_t before = Reports().size();
        (flow.*c.raise)();
        EXPECT_EQ(log, std::vector<std::string>{c.logLine});
        ASSERT_EQ(Reports().size(), before + 1);
        EXPECT_EQ(Reports().back(), c.report);
        EXPECT_EQ(traces, std::vector<std::string>{c.trace});
    }
}

TEST_F(GameServicesTest, TheStageCarriesTheLevelExactlyAsTheEventDoes) {
    Open();
    // Raising the event directly bypasses the level flow, so the saved level plays no part. The
    // number must appear in plain decimal, with no padding or grouping and with its sign: -3 gives
    // "Level -3".
    for (int32_t level : {0, 9, 10, 1234567, -3}) game::GameEvents::OnLevelStarted.Raise(level);
    // Two different arguments show which goes where: 12 becomes the stage, 345 the value.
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

TEST_F(GameServicesTest, TheServicesStopReportingWithTheirWorldAndANewRunMakesItsOwn) {
    Open();
    world.reset();
    // The event is static and outlives the world, so a handler left subscribed would still be
    // called here. The empty list also shows that opening a session reports no progression by
    // itself.
    game::GameEvents::OnLevelStarted.Raise(1);
    EXPECT_TRUE(Reports().empty());
    world = std::make_unique<engine::World>();
    Open();
    EXPECT_EQ(rec.made, 2);
    game::GameEvents::OnLevelStarted.Raise(2);
    // `rec` spans both worlds, so this single entry proves two things: level 1 reached nobody, and
    // level 2 was reported once, by the second run's services.
    EXPECT_EQ(Reports(), std::vector<std::string>{"analytics.Report started Level_start Level 2"});
}

TEST_F(GameServicesTest, AToolsRunHasNoAnalyticsButStillLogsAndTracesItsReports) {
    // No session is opened here: the services are built directly with analytics switched off,
    // started by hand, and their handler is called without an event.
    GameServices services({}, GameServices::Make({}, data.path(), /*analytics=*/false));
    EXPECT_EQ(services.analytics(), nullptr);
    ASSERT_NE(services.ads(), nullptr);
    services.Start(*world);
    // Starting may log lines of its own, so they are discarded before the comparison. The traces
    // are not cleared, so the single entry expected below also requires that starting traced
    // nothing.
    log.clear();
    services.OnLevelCompleted(4, 0);
    EXPECT_EQ(log, std::vector<std::string>{"LEVEL COMPLETED EVENT"});
    EXPECT_EQ(traces, std::vector<std::string>{R"(["completed","Level_complete","Level 4","0"])"});
}

}  // namespace

// The services in the real level scene, played headless: scene reloads, and a run with known
// fake keys whose every output is searched for them.
#include "app/common/LevelRun.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/platform/Log.h"
#include "game/core/GameEvents.h"
#include "game/flow/LevelFlow.h"
#include "game/scenario/ScenarioRun.h"
#include "game/services/AttributionAgent.h"
#include "game/services/OfflineAdMediation.h"
#include "game/services/OfflineAttribution.h"
#include "game/services/RecordingServices.h"
#include "game/services/GameServices.h"
#include "game/session/Session.h"
#include "support/LoopbackCollector.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

using game::GameServices;
using testsupport::LoopbackCollector;
namespace fs = std::filesystem;

namespace {

// Reads the file as raw bytes, without newline translation, so a search sees exactly what is on
// disk. A file that can't be opened gives an empty string.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies the shipped content to `dir` and lets `edit` change the session file's SDKManager.
void ContentWithServices(const fs::path& dir, const std::function<void(nlohmann::json&)>& edit) {
    fs::copy(fs::path(FF_SOURCE_DIR) / "content", dir, fs::copy_options::recursive);
    const fs::path sessionPath = dir / "session.json";
    nlohmann::json session = nlohmann::json::parse(ReadText(sessionPath));
    int found = 0;
    for (nlohmann::json& c : session["components"])
        if (c["type"] == "SDKManager") {
            edit(c);
            ++found;
        }
    // The check stands before the write, so a session file with no SDKManager, or with two, stays
    // as it was copied. ASSERT_EQ returns from the function it is in, which is why this helper
    // returns void.
    ASSERT_EQ(found, 1) << "the session file has one SDKManager";
    // The temporary stream truncates the file and closes it at the end of the statement, so the
    // edited session is complete on disk before a test loads it.
    std::ofstream(sessionPath) << session.dump(2);
}

TEST(ServicesScenario, AfterSceneReloadsEachLevelEventIsReportedOnceAndTheServicesStartedOnce) {
    // Declared before the run and so destroyed after it: the recording services hold references to
    // rec.journal.
    testsupport::RecordingServices rec;
    game::SessionOptions options;
    options.makeServices = rec.Factory();
    scenario::ScenarioRun run(scenario::SavedLevelWithoutTutorial(0), 1.0f / 60.0f, std::move(options));
    ASSERT_TRUE(run.loaded());
    constexpr int kReloads = 4;
    // Five passes: pass 0 plays the first load, passes 1 to 4 each play after one more reload. A
    // pass starts and fails the level once, so after pass i the journal holds i + 1 reports of
    // each kind.
    for (int i = 0; i <= kReloads; ++i) {
        SCOPED_TRACE("after " + std::to_string(i) + " reloads");
        if (i > 0) {
            run->world().LoadScene("level");
            run->Frames(2);
        }
        run->Tap();
        run.flow().FailLevel();
        // A count of 2 here would mean that agents pile up over reloads, and level events could
        // then be reported twice.
        EXPECT_EQ(run->world().FindAll<game::AttributionAgent>().size(), 1u);
        EXPECT_EQ(rec.Entries("analytics.Report started").size(), std::size_t(i + 1));
        EXPECT_EQ(rec.Entries("analytics.Report failed").size(), std::size_t(i + 1));
    }
    // Checked after all five passes, so a reload that made or started the services again would
    // show as a higher count.
    EXPECT_EQ(rec.made, 1);
    EXPECT_EQ(rec.Entries("ads.Initialize").size(), 1u);
    EXPECT_EQ(rec.Entries("attribution.Start").size(), 1u);
    EXPECT_EQ(rec.Entries("analytics.Initialize").size(), 1u);
    // The whole entry is compared, so a start must be reported without a value; with one, the text
    // would go on with " value=".
    EXPECT_EQ(rec.Entries("analytics.Report started").front(), "analytics.Report started Level_start Level " + std::to_string(scenario::SavedLevelWithoutTutorial(0)));
    // Two trace events a pass, one for the start and one for the failure: 2 * (4 + 1) = 10.
    EXPECT_EQ(run->Events(GameServices::kTraceEvent).size(), std::size_t(2 * (kReloads + 1)));
}

// The keys are strings that occur nowhere else, so a plain substring search over everything the
// run writes is enough to find a leak.
TEST(ServicesScenario, KeysAndTokensNeverReachALogATraceTheQueueOrTheCollector) {
    const std::string kAdsKey = "ADSKEY-7f3a9c-fake";
    const std::string kAndroidToken = "DROIDTOKEN-51be2d-fake";
    const std::string kIosToken = "IOSTOKEN-c0ffee-fake";
    LoopbackCollector collector;
    // The shipped content with the keys and the collector filled in, as a build would.
    testsupport::TempDir content, data;
    ContentWithServices(content.path(), [&](nlohmann::json& m) {
        m["adsSdkKey"] = kAdsKey;
        m["attributionTokenAndroid"] = kAndroidToken;
        m["attributionTokenIOS"] = kIosToken;
        m["analyticsSettings"]["collector"] = collector.url();
    });

    // Lives outside the inner block because the log sink and the trace hook both append to it
    // until the runner is gone.
    std::vector<std::string> out;  // every log and trace line of the run
    // Debug lets the more detailed lines through too, so they are searched as well.
    engine::Log::SetThreshold(engine::LogLevel::Debug);
    engine::Log::Sink oldSink =
        engine::Log::SetSink([&](engine::LogLevel, std::string_view t) { out.emplace_back(t); });
    {
        game::SessionOptions session;
        session.savedLevel = 3;
        engine::RunnerSettings s = app::LevelRunnerSettings(content.path(), data.path(), std::move(session));
        s.onTraceLine = [&](const std::string& line) { out.push_back(line); };
        // Destroyed at the end of this block, before the old sink returns, so lines logged during
        // shutdown are captured too.
        engine::HeadlessRunner run(std::move(s));
        ASSERT_TRUE(run.Load()) << (run.errors().empty() ? "" : run.errors().front());
        run.Frame();
        // The keys did reach the services.
        GameServices* m = run.world().Service<game::Session>().services();
        ASSERT_NE(m, nullptr);
        // A dynamic_cast to a reference throws when the object has another type, so these two
        // lines also check that the offline services were made.
        EXPECT_EQ(dynamic_cast<game::OfflineAdMediation&>(*m->ads()).sdkKey(), kAdsKey);
        // This run takes the Android token. The iOS one goes unused here but is still searched for
        // below.
        EXPECT_EQ(dynamic_cast<game::OfflineAttribution&>(*m->attribution()).config()->appToken, kAndroidToken);

        run.Tap();
        game::LevelFlow::Of(run.world()).FailLevel();
        run.world().LoadScene("level");
        run.Frames(2);
        run.Tap();
        game::LevelFlow::Of(run.world()).CompleteLevel();
        run.Frames(2);
        // Four reports are due: two starts, one failure and one completion. Waiting inside the
        // block keeps the runner alive until they arrive.
        EXPECT_TRUE(LoopbackCollector::WaitFor([&] { return collector.accepted().size() >= 4; }));
    }
    engine::Log::SetSink(std::move(oldSink));
    engine::Log::SetThreshold(engine::LogLevel::Info);

    std::vector<std::string> stages;
    for (const nlohmann::json& e : collector.accepted())
        stages.push_back(e["status"].get<std::string>() + " " + e["stage"].get<std::string>());
    // Comparing the full list also catches a report that comes twice or out of order, which the
    // wait for at least four would let pass.
    EXPECT_EQ(stages,
              (std::vector<std::string>{"started Level 3", "failed Level 3", "started Level 3", "completed Level 3"}));

    std::vector<std::pair<std::string, std::string>> outputs;  // where, text
    for (const std::string& line : out) outputs.emplace_back("log or trace", line);
    for (const std::string& body : collector.bodies()) outputs.emplace_back("upload", body);
    // The data folder is walked after the runner is destroyed, so files written at shutdown are
    // included.
    for (const fs::directory_entry& f : fs::recursive_directory_iterator(data.path()))
        if (f.is_regular_file()) outputs.emplace_back(f.path().string(), ReadText(f.path()));
    // With nothing captured, the search below would pass without having looked at a line.
    ASSERT_FALSE(out.empty());
    bool sawKeyIsSet = false;
    for (const auto& [where, text] : outputs) {
        for (const std::string& secret : {kAdsKey, kAndroidToken, kIosToken})
            EXPECT_EQ(text.find(secret), std::string::npos) << where << ": " << text;
        // Finding this line proves that the code handling the key did log, and that its output was
        // among the texts searched.
        sawKeyIsSet = sawKeyIsSet || text.find("SDK key set") != std::string::npos;
    }
    EXPECT_TRUE(sawKeyIsSet) << "the log says that the key is set";
}

TEST(ServicesScenario, ACollectorAddressThatWouldSendInClearIsAContentError) {
    testsupport::TempDir content, data;
    ContentWithServices(content.path(), [](nlohmann::json& m) {
        m["analyticsSettings"]["collector"] = "http://collect.example.com/e";
    });
    engine::HeadlessRunner run(app::LevelRunnerSettings(content.path(), data.path()));
    engine::Log::Sink oldSink = engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    // The result is kept in a variable so that the old sink is back in place before a failed check
    // can leave the test.
    const bool loaded = run.Load();
    engine::Log::SetSink(std::move(oldSink));
    EXPECT_FALSE(loaded);
    ASSERT_EQ(run.errors().size(), 1u);
    // rfind with position 0 matches only at the start, so the message must begin with this text
    // and may end in any way.
    EXPECT_EQ(run.errors()[0].rfind(
                  "session.json: session: SDKManager.analyticsSettings.collector: plain http://", 0),
              0u)
        << run.errors()[0];
}

}  // namespace

/*
 * Checks how progression events are stamped, kept in a queue on disk and uploaded to a collector.
 * Each test builds an instance over the fixture's temporary directory, initializes it, reports
 * events and then reads back the queue, the collector's accepted list or the captured log. A
 * second instance on the same folder plays a later run; the first must be destroyed before that,
 * because a folder still held elsewhere makes the newcomer fall back to a queue in memory. The
 * data directory, log threshold and log sink are process-wide, so the fixture sets them for each
 * test and puts them back afterwards.
 */
#include "game/services/QueuedAnalytics.h"

#include "engine/platform/DataDirectory.h"
#include "engine/platform/DeviceId.h"
#include "engine/platform/Log.h"
#include "support/LoopbackCollector.h"
#include "support/FullDisk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

using game::ProgressionStatus;
using game::QueuedAnalytics;
using testsupport::LoopbackCollector;

namespace {

class QueuedAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::DataDirectory::Set(data.path());
        // The line about a missing collector is logged at debug level, and the tests compare it,
        // so the threshold has to let it through.
        engine::Log::SetThreshold(engine::LogLevel::Debug);
        oldSink = engine::Log::SetSink([this](engine::LogLevel level, std::string_view t) {
            // The level name is put in front of the text so that a test can check the severity
            // too, as in "warn analytics: ...".
            log.push_back(std::string(engine::Log::LevelName(level)) + " " + std::string(t));
        });
    }
    void TearDown() override {
        engine::Log::SetSink(std::move(oldSink));
        engine::Log::SetThreshold(engine::LogLevel::Info);
        engine::DataDirectory::Set({});
    }

    // An empty URL means no collector, so events stay in the queue where a test can read them. The
    // retry waits, from 5 ms up to 50 ms, keep a test with a refused upload short.
    std::unique_ptr<QueuedAnalytics> Make(std::string collector = "") {
        game::AnalyticsSettings s;
        s.collector.url = std::move(collector);
        engine::UploadSettings tuning;
        tuning.backoff = {.initialSeconds = 0.005, .maxSeconds = 0.05};
        return std::make_unique<QueuedAnalytics>(s, data / QueuedAnalytics::kQueueFolder, tuning);
    }
    // Reads up to 1000 events from the front without removing them, so it can be called
    // repeatedly. The queue is null until Initialize has run, so call it after that.
    static std::vector<nlohmann::json> Queued(const QueuedAnalytics& a) {
        std::vector<nlohmann::json> out;
        for (const engine::QueuedEvent& e : a.queue()->Front(1000)) out.push_back(nlohmann::json::parse(e.line));
        return out;
    }

    testsupport::TempDir data;
    std::vector<std::string> log;
    engine::Log::Sink oldSink;
};

TEST_F(QueuedAnalyticsTest, EachEventIsStampedAndQueuedInTheDataDirectory) {
    auto a = Make();
    a->Initialize();
    a->ReportProgression(ProgressionStatus::Started, "Level_start", "Level 4");
    a->ReportProgression(ProgressionStatus::Failed, "Level_fail", "Level 4", "0");
    const auto events = Queued(*a);
    ASSERT_EQ(events.size(), 2u);
    const std::regex timestamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    const std::regex hex32("[0-9a-f]{32}");
    for (std::size_t i = 0; i < events.size(); ++i) {
        const nlohmann::json& e = events[i];
        // Numbering in a fresh directory starts at 1, hence the index plus one.
        EXPECT_EQ(e["seq"], i + 1);
        EXPECT_EQ(e["type"], "progression");
        EXPECT_TRUE(std::regex_match(e["ts"].get<std::string>(), timestamp)) << e["ts"];
        EXPECT_EQ(e["deviceId"], engine::DeviceId::Get());
        EXPECT_EQ(e["sessionId"], a->sessionId());
        EXPECT_TRUE(std::regex_match(e["sessionId"].get<std::string>(), hex32));
    }
    EXPECT_EQ(events[0]["status"], "started");
    EXPECT_EQ(events[0]["environment"], "Level_start");
    EXPECT_EQ(events[0]["stage"], "Level 4");
    // A value that was not given leaves the key out altogether, rather than storing null or an
    // empty string.
    EXPECT_FALSE(events[0].contains("value"));
    EXPECT_EQ(events[1]["status"], "failed");
    EXPECT_EQ(events[1]["value"], "0");
    EXPECT_EQ(log, std::vector<std::string>{"debug analytics: no collector configured, events stay queued on this "
                                            "device (0 waiting from earlier runs)"});
}

TEST_F(QueuedAnalyticsTest, EventsReportedBeforeInitializeAreQueuedByIt) {
    auto a = Make();
    a->ReportProgression(ProgressionStatus::Started, "Level_start", "Level 0");
    // There is no queue yet, so the instance itself has to hold the event until Initialize moves
    // it over. The size of 1 below shows it was neither lost nor queued twice.
    EXPECT_EQ(a->queue(), nullptr);
    a->Initialize();
    ASSERT_EQ(Queued(*a).size(), 1u);
    EXPECT_EQ(Queued(*a)[0]["stage"], "Level 0");
}

TEST_F(QueuedAnalyticsTest, ANewRunKeepsTheWaitingEventsWithANewSessionAndRisingNumbers) {
    std::string firstSession;
    {
        auto a = Make();
        a->Initialize();
        // Copied now because the instance ends with this block, which also releases the folder for
        // the second run.
        firstSession = a->sessionId();
        for (int i = 0; i < 3; ++i) a->ReportProgression(ProgressionStatus::Started, "Level_start", "Level 0");
    }
    auto b = Make();
    b->Initialize();
    EXPECT_NE(b->sessionId(), firstSession);
    b->ReportProgression(ProgressionStatus::Completed, "Level_complete", "Level 0", "0");
    const auto events = Queued(*b);
    ASSERT_EQ(events.size(), 4u);
    // Indexes 0 to 2 are the first run's events and keep the session they were stamped with. Index
    // 3 is the new one, and its number continues from the stored 1, 2, 3 to 4.
    EXPECT_EQ(events[2]["sessionId"], firstSession);
    EXPECT_EQ(events[3]["seq"], 4);
    EXPECT_EQ(events[3]["sessionId"], b->sessionId());
    EXPECT_NE(log.back().find("(3 waiting from earlier runs)"), std::string::npos) << log.back();
}

TEST_F(QueuedAnalyticsTest, WithACollectorTheEventsArriveInOrder) {
    LoopbackCollector collector;
    // The scripted 500 refuses an upload, so the events must be sent again. The checks below then
    // show that the retry loses, repeats and reorders nothing.
    collector.Script({500});
    auto a = Make(collector.url());
    a->Initialize();
    for (int level = 0; level < 5; ++level)
        a->ReportProgression(ProgressionStatus::Started, "Level_start", "Level " + std::to_string(level));
    // An event leaves the queue once the collector has taken it, so an empty queue means the
    // accepted list is complete.
    ASSERT_TRUE(LoopbackCollector::WaitFor([&] { return a->queue()->size() == 0; }));
    const auto accepted = collector.accepted();
    ASSERT_EQ(accepted.size(), 5u);
    for (int level = 0; level < 5; ++level) {
        EXPECT_EQ(accepted[level]["seq"], level + 1);
        EXPECT_EQ(accepted[level]["stage"], "Level " + std::to_string(level));
    }
    EXPECT_NE(log.back().find("events go to http://127.0.0.1:" + std::to_string(collector.port()) + " ("),
              std::string::npos)
        << log.back();
}

TEST_F(QueuedAnalyticsTest, AQueueHeldByAnotherInstanceLeavesTheEventsInMemoryStillUploaded) {
    LoopbackCollector collector;
    // The holder stays open for the whole test, so the instance below cannot take the folder and
    // works from memory.
    auto holder = engine::EventQueue::Open(data / QueuedAnalytics::kQueueFolder, {});
    ASSERT_TRUE(holder);
    holder->Append({{"type", "progression"}});  // the first instance's event 1
    auto a = Make(collector.url());
    a->Initialize();
    EXPECT_FALSE(a->queue()->persistent());
    EXPECT_NE(log.front().find("warn analytics:"), std::string::npos) << log.front();
    EXPECT_NE(log.front().find("kept in memory only"), std::string::npos);
    a->ReportProgression(ProgressionStatus::Started, "Level_start", "Level 0");
    ASSERT_TRUE(LoopbackCollector::WaitFor([&] { return collector.accepted().size() == 1; }));
    // Its numbers are this run's own: a collector told apart by the scope and the session
    // never takes it for the first instance's event 1.
    const nlohmann::json event = collector.accepted()[0];
    EXPECT_EQ(event["seq"], 1);
    EXPECT_EQ(event[QueuedAnalytics::kSeqScopeKey], "session");
    EXPECT_EQ(event["sessionId"], a->sessionId());
    EXPECT_FALSE(nlohmann::json::parse(holder->Front(1)[0].line).contains(QueuedAnalytics::kSeqScopeKey))
        << "durable numbers carry no scope";
}

TEST_F(QueuedAnalyticsTest, AQueueFileThatCannotBeWrittenIsLoggedOnce) {
    auto a = Make();
    a->Initialize();
    const std::filesystem::path events = data / QueuedAnalytics::kQueueFolder / engine::EventQueue::kEventsFile;
    {
        // Writes fail while this object lives, so each of the three reports hits the error; the
        // block's end lifts it before the log is examined.
        testsupport::FullDisk full;
        for (int i = 0; i < 3; ++i) a->ReportProgression(ProgressionStatus::Started, "Level_start", "Level 0");
    }
    std::vector<std::string> warnings;
    for (const std::string& line : log)
        if (line.find("warn analytics: cannot") != std::string::npos) warnings.push_back(line);
    ASSERT_EQ(warnings.size(), 1u) << "once, not per event";
    EXPECT_NE(warnings[0].find(events.string()), std::string::npos) << warnings[0];
    // All three events are still counted although none could be written to the file.
    EXPECT_EQ(a->queue()->size(), 3u) << "the events wait";
}

TEST_F(QueuedAnalyticsTest, DamagedQueueLinesAreReportedOnce) {
    {
        auto a = Make();
        a->Initialize();
        a->ReportProgression(ProgressionStatus::Started, "Level_start", "Level 0");
    }
    {
        std::ofstream out(data / QueuedAnalytics::kQueueFolder / engine::EventQueue::kEventsFile, std::ios::app);
        // Half a JSON object without a line end follows the intact event 1.
        out << "{\"seq\":2,\"sta";  // cut short by a kill
    }
    auto a = Make();
    a->Initialize();
    EXPECT_EQ(Queued(*a).size(), 1u);
    // One startup line from each instance, with the damage warning between them at index 1.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_NE(log[1].find("warn analytics: skipped 1 damaged line(s)"), std::string::npos) << log[1];
}

}  // namespace

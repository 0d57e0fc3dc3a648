// Analytics on the engine's durable event queue: every progression event is stamped and
// appended to the queue in the data directory, and an uploader thread sends the queue to the
// collector when one is configured (engine/net: EventQueue, EventUploader).
//
// Each event is one JSON object:
//   {"seq":7,"type":"progression","status":"failed","environment":"Level_fail",
//    "stage":"Level 3","value":"0","ts":"2025-01-31T18:04:05.123Z",
//    "deviceId":"<the device id>","sessionId":"<32 hex digits, new each run>"}
// ("seq" comes from the queue and rises across runs; "value" only when given.) The main
// thread only builds the object and appends one line to the file; it never waits on the
// network, and the uploader's thread does the flushing and rewriting of the queue files.
// Initialize opens the queue (folder "analytics" of the data directory) and starts the
// uploader; events reported before are kept in memory and queued then. If the queue cannot be
// opened (the folder is unusable, its files are not regular files or their numbers are used
// up, or another instance holds it) the run's events are kept in memory, still uploaded, and
// a warning says so. Their numbers then start at 1 in this run only, so each such event
// carries "seqScope":"session": a collector identifies it by (deviceId, sessionId, seq), never
// confusing it with the durable numbers of the same device. A queue file that cannot be
// written is logged (a warning, once until a write succeeds again). Destruction stops the uploader: an answer
// under way gets a short grace, then the request is cancelled; unsent events stay queued for
// the next run.
// Log lines: one info line at Initialize (where events go and how many wait from earlier
// runs: the collector by scheme, host and port only), a warning for damaged queue lines.
//
// Not here: what the collector does with the events (docs/services.md describes the format).
#pragma once

#include "engine/net/EventQueue.h"
#include "engine/net/EventUploader.h"
#include "game/services/AnalyticsSettings.h"
#include "game/services/IAnalytics.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace game {

class QueuedAnalytics : public IAnalytics {
public:
    static constexpr const char* kQueueFolder = "analytics";

    // `queueDir`: where the queue lives (normally the "analytics" folder of the data
    // directory). `tuning` sets what content does not author (back-off, time-outs); its
    // collector and batch size are replaced by `settings`.
    QueuedAnalytics(AnalyticsSettings settings, std::filesystem::path queueDir, engine::UploadSettings tuning = {});
    ~QueuedAnalytics() override;

    void Initialize() override;
    void ReportProgression(ProgressionStatus status, std::string_view environment, std::string_view stage,
                           std::optional<std::string_view> value = std::nullopt) override;
    void OnApplicationPause(bool paused) override;

    const std::string& sessionId() const { return sessionId_; }
    // Null before Initialize.
    engine::EventQueue* queue() const { return queue_.get(); }
    // Null before Initialize, and when no collector is configured.
    engine::EventUploader* uploader() const { return uploader_.get(); }

    // A fresh random session id: 32 lowercase hex digits from the operating system.
    static std::string NewSessionId();
    // UTC time as "YYYY-MM-DDThh:mm:ss.mmmZ".
    static std::string Timestamp();

    // The field a memory-only run's events carry (see above).
    static constexpr const char* kSeqScopeKey = "seqScope";

private:
    void Enqueue(nlohmann::json event);
    // Logs a queue write that failed since the last report (the uploader's thread cannot log).
    void ReportWriteFailure();

    AnalyticsSettings settings_;
    std::filesystem::path queueDir_;
    engine::UploadSettings upload_;
    std::string deviceId_;
    std::string sessionId_;
    std::vector<nlohmann::json> early_;  // reported before Initialize
    std::shared_ptr<engine::EventQueue> queue_;
    std::unique_ptr<engine::EventUploader> uploader_;
};

}  // namespace game

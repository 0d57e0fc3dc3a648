/*
 * Turns progression reports into stamped JSON objects and puts them in an event queue that an
 * optional uploader drains. Until Initialize has set queue_, reports wait in early_; Initialize
 * then passes them through Enqueue, the path that later reports take directly. Enqueue appends the
 * event, logs any write failure the queue has recorded, and wakes the uploader if there is one.
 * The uploader shares the queue, so failures it leaves there are picked up at the next event,
 * pause change or destruction.
 */
#include "game/services/QueuedAnalytics.h"

#include "engine/platform/DeviceId.h"
#include "engine/platform/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

namespace game {

QueuedAnalytics::QueuedAnalytics(AnalyticsSettings settings, std::filesystem::path queueDir,
                                 engine::UploadSettings tuning)
    : settings_(std::move(settings)),
      queueDir_(std::move(queueDir)),
      upload_(std::move(tuning)),
      deviceId_(engine::DeviceId::Get()),
      sessionId_(NewSessionId()) {
    // These must follow the initialiser list, which fills upload_ from the tuning; Initialize
    // later reads the collector from upload_, not from settings_.
    upload_.collector = settings_.collector;
    upload_.batchSize = settings_.batchSize;
}

QueuedAnalytics::~QueuedAnalytics() {
    // The uploader stops first, so a write failure recorded during its last work is still logged
    // below. queue_ is null if Initialize never ran, and events held in early_ then go with the
    // object.
    if (uploader_) uploader_->Stop();
    if (queue_) ReportWriteFailure();
}

std::string QueuedAnalytics::NewSessionId() {
    std::random_device os;
    std::string id;
    // Eight hex digits and the terminating zero.
    char digits[9];
    for (int i = 0; i < 4; ++i) {
        // The zero padding keeps the id at 32 characters: a draw of 0x2a becomes "0000002a", not
        // "2a".
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(os()));
        id += digits;
    }
    return id;
}

std::string QueuedAnalytics::Timestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The remainder drops the whole seconds: 1500 ms since the epoch leaves 500.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    // gmtime_r fills the local struct instead of a buffer shared between threads, and gives UTC,
    // which the trailing Z of the text promises.
    gmtime_r(&seconds, &utc);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so January 2025 is held as 125 and 0 and printed
    // as 2025-01.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

void QueuedAnalytics::Initialize() {
    // A set queue_ marks the service as started; a repeat call must not open the queue again or
    // replace a running uploader.
    if (queue_) return;
    const engine::QueueLimits limits{.maxEvents = settings_.maxQueuedEvents};
    std::string error;
    queue_ = engine::EventQueue::Open(queueDir_, limits, &error);
    if (!queue_) {
        engine::Log::Warn("analytics: " + error + "; this run's events are kept in memory only");
        queue_ = engine::EventQueue::OpenInMemory(limits);
    }
    // Read from whichever queue was opened above, so the checks and the summary line below serve
    // the durable and the in-memory case alike.
    const engine::QueueOpenReport& report = queue_->openReport();
    if (report.damagedLines > 0)
        engine::Log::Warn("analytics: skipped " + std::to_string(report.damagedLines) +
                          " damaged line(s) of the event queue in '" + queueDir_.string() + "'");
    if (report.skippedBytes > 0)
        engine::Log::Warn("analytics: the event queue file in '" + queueDir_.string() + "' was " +
                          std::to_string(report.skippedBytes) + " bytes longer than a queue writes; only its end was read");
    if (report.stateDamaged)
        engine::Log::Warn("analytics: the event queue's state file was damaged; events already sent may be sent again");

    std::string line = "analytics: ";
    line += upload_.collector.empty() ? "no collector configured, events stay queued on this device"
                                      : "events go to " + upload_.collector.Display();
    line += " (" + std::to_string(report.restored) + " waiting from earlier runs";
    if (report.droppedAtOpen > 0)
        line += ", " + std::to_string(report.droppedAtOpen) + " oldest dropped to stay within the limit";
    line += ")";
    // Queuing on the device only is the offline stand-in's start (debug); sending is news (info).
    if (upload_.collector.empty()) engine::Log::Debug(line);
    else engine::Log::Info(line);

    // Without a collector there is nothing to send: no upload thread and no HTTP stack, so
    // offline and headless runs start nothing in the background.
    if (!upload_.collector.empty()) uploader_ = std::make_unique<engine::EventUploader>(queue_, upload_);
    // Runs last because Enqueue dereferences queue_ and wakes uploader_. The events keep the time
    // they were reported, since the stamp was set in ReportProgression.
    for (nlohmann::json& event : early_) Enqueue(std::move(event));
    early_.clear();
}

void QueuedAnalytics::ReportProgression(ProgressionStatus status, std::string_view environment, std::string_view stage,
                                        std::optional<std::string_view> value) {
    nlohmann::json event = {
        {"type", "progression"},
        {"status", ProgressionStatusName(status)},
        {"environment", environment},
        {"stage", stage},
        {"ts", Timestamp()},
        {"deviceId", deviceId_},
        {"sessionId", sessionId_},
    };
    // Without a value the key is left out altogether, rather than written as null.
    if (value) event["value"] = *value;
    // When early_ is full the oldest event makes room: with a limit of 3, a fourth report drops
    // the first. The emptiness test keeps erase off an empty vector when the limit is 0.
    if (!queue_) {
        // Kept within the same bound as the queue.
        if (early_.size() >= settings_.maxQueuedEvents && !early_.empty()) early_.erase(early_.begin());
        early_.push_back(std::move(event));
        return;
    }
    Enqueue(std::move(event));
}

// Needs queue_ to be set, which both callers ensure.
void QueuedAnalytics::Enqueue(nlohmann::json event) {
    // Numbers of a memory-only queue restart in every run: this run's own.
    if (!queue_->persistent()) event[kSeqScopeKey] = "session";
    // A return of 0 means the event was not queued, so the uploader is not woken for it.
    if (queue_->Append(event) == 0) {
        engine::Log::Warn("analytics: an event was refused by the queue (too long)");
        return;
    }
    ReportWriteFailure();
    if (uploader_) uploader_->Notify();
}

// Taking the failure out of the queue keeps one failure from being logged again at the next call.
void QueuedAnalytics::ReportWriteFailure() {
    if (std::optional<std::string> failure = queue_->TakeWriteFailure())
        engine::Log::Warn("analytics: " + *failure + " (" + std::to_string(queue_->size()) + " event(s) waiting)");
}

// Failures are logged on both pause and resume, but the uploader is woken just on pause, to send
// what waits before the application may be suspended.
void QueuedAnalytics::OnApplicationPause(bool paused) {
    if (queue_) ReportWriteFailure();
    if (paused && uploader_) uploader_->Notify();
}

}  // namespace game

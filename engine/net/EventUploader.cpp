/*
 * Runs one worker loop that alternates queue upkeep with blocking POSTs, while callers only set
 * flags under a mutex and signal it. Each pass calls Maintain first, then ends, sleeps, or sends
 * one batch. An answer leads straight into the next pass, so a backlog drains without further
 * Notify calls. Stop sets its flag and waits for the loop to report its end, which decides between
 * joining and detaching the thread.
 */
#include "engine/net/EventUploader.h"

#include <condition_variable>
#include <mutex>

namespace engine {

namespace {
// After the grace has passed and the request was cancelled, how long Stop still waits.
constexpr std::chrono::seconds kCancelWait{1};
}  // namespace

struct EventUploader::Shared {
    std::shared_ptr<EventQueue> queue;
    UploadSettings settings;
    HttpClient http;

    // Guards the three flags and stats. The queue and client do their own locking, and settings
    // stay unchanged once the thread runs.
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable ended;
    bool notified = false;
    bool stopping = false;
    bool finished = false;
    UploadStats stats;
};

EventUploader::EventUploader(std::shared_ptr<EventQueue> queue, UploadSettings settings)
    : shared_(std::make_shared<Shared>()) {
    shared_->queue = std::move(queue);
    shared_->settings = std::move(settings);
    // A batch size of 0 would make every batch empty, and the loop would spin while events wait.
    if (shared_->settings.batchSize == 0) shared_->settings.batchSize = 1;
    // Started last, so the thread sees complete settings; the lambda's copy of the pointer keeps
    // Shared alive after a detach.
    thread_ = std::thread([shared = shared_] { Run(*shared); });
}

EventUploader::~EventUploader() { Stop(); }

void EventUploader::Notify() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->notified = true;
    }
    shared_->wake.notify_one();
}

void EventUploader::Stop() {
    if (!thread_.joinable()) return;
    Shared& s = *shared_;
    std::unique_lock lock(s.mutex);
    s.stopping = true;
    s.wake.notify_all();
    if (!s.ended.wait_for(lock, s.settings.stopGrace, [&] { return s.finished; })) {
        // Cancel may wait for the client's own mutex, so Notify and stats must not be blocked
        // meanwhile.
        lock.unlock();
        s.http.Cancel();
        lock.lock();
        s.ended.wait_for(lock, kCancelWait, [&] { return s.finished; });
    }
    const bool finished = s.finished;
    lock.unlock();
    if (finished) thread_.join();
    else thread_.detach();  // it holds its own reference to everything it touches
}

UploadStats EventUploader::stats() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->stats;
}

void EventUploader::Run(Shared& s) {
    using Clock = std::chrono::steady_clock;
    Backoff backoff(s.settings.backoff, s.settings.seed);
    Clock::time_point nextAttempt = Clock::now();
    const bool sending = !s.settings.collector.empty();
    for (;;) {
        s.queue->Maintain();
        std::unique_lock lock(s.mutex);
        if (s.stopping) break;
        auto woken = [&] { return s.notified || s.stopping; };
        if (!sending || s.queue->size() == 0) {
            s.wake.wait(lock, woken);
            s.notified = false;
            continue;
        }
        if (Clock::now() < nextAttempt) {
            // New events do not shorten the back-off; the wake-up only lets Maintain run.
            s.wake.wait_until(lock, nextAttempt, woken);
            s.notified = false;
            continue;
        }
        // Cleared before the batch is taken, so a Notify during the request stays set and cuts the
        // next wait short.
        s.notified = false;
        lock.unlock();

        const std::vector<QueuedEvent> batch = s.queue->Front(s.settings.batchSize);
        if (batch.empty()) continue;
        const std::string body = BatchBody(batch, s.queue->droppedTotal(), s.queue->droppedUnanswered());
        // From here on the collector may hold them, whatever the answer.
        s.queue->MarkSent(batch.back().seq);
        const HttpResult result = s.http.PostJson(s.settings.collector.url, body, s.settings.http);
        if (result.ok()) {
            s.queue->Acknowledge(batch.back().seq);
            backoff.Reset();
            nextAttempt = Clock::now();
        } else {
            // Next() gives seconds as a double: 1.5 becomes a wait of 1500 ms, cast to the clock's
            // whole ticks.
            nextAttempt = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(backoff.Next()));
        }
        lock.lock();
        ++s.stats.requests;
        s.stats.lastStatus = result.status;
        if (result.ok()) {
            s.stats.deliveredEvents += batch.size();
        } else {
            ++s.stats.failures;
            s.stats.lastError = result.error;
        }
    }
    // Leaving the loop released the mutex, so this last file work blocks no caller, though it does
    // count against Stop's wait.
    s.queue->Maintain();
    std::lock_guard lock(s.mutex);
    s.finished = true;
    s.ended.notify_all();
}

}  // namespace engine

// EventUploader on the web: the same contract as the desktop's (EventUploader.h), with the
// browser's HTTP (emscripten's fetch) and its timers in place of libcurl and a thread.
//
// A page has no threads unless it is served cross-origin isolated, so the work the desktop
// does on its uploader thread runs here as short tasks on the main thread between frames:
// Notify schedules one (a zero-delay browser timer; never inside the caller's frame), which
// runs the queue's Maintain (the files are in memory, flushed to IndexedDB by the page) and,
// when a collector is set, events wait, no request is under way and the back-off allows,
// starts one asynchronous POST of the oldest batch. Its answer arrives as a callback in a
// later task: a 2xx finishes the batch and schedules the next, anything else waits the
// back-off on a timer. So no frame ever waits on the network. Stop cancels what is scheduled
// and sends nothing more; a request under way still finishes its events if its answer is a
// 2xx (a page being closed takes it down with it: those events stay queued, as unanswered).
// Differences the browser imposes: redirects are followed by the browser, and a request to
// another origin needs the collector to allow it (CORS); the time-out is the whole request's.
// Compiled only by the web build (emscripten), which leaves EventUploader.cpp, HttpClient.cpp
// and CurlLibrary.cpp out (cmake/Web.cmake); on the desktop this file is empty.
#ifdef __EMSCRIPTEN__
#include "engine/net/EventUploader.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>

namespace engine {

namespace {

// What the uploader's tasks share (EventUploader::Shared is this, named in the header).
struct UploaderState {
    std::shared_ptr<EventQueue> queue;
    UploadSettings settings;
    Backoff backoff{BackoffSettings{}, 1};
    double nextAttempt = 0.0;        // emscripten_get_now() milliseconds
    bool scheduled = false;          // a task is waiting on a timer
    bool stopping = false;
    emscripten_fetch_t* request = nullptr;  // the POST under way
    std::string body;                // its body, alive until its answer
    uint64_t lastSeq = 0;            // the batch's last sequence number
    std::size_t batchEvents = 0;
    UploadStats stats;
};

using SharedPtr = std::shared_ptr<UploaderState>;

void RunTask(void* arg);

// Runs the task after `delayMs`, unless one is already waiting. The timer holds its own
// reference, so an uploader destroyed meanwhile leaves nothing dangling.
void Schedule(const SharedPtr& s, int delayMs) {
    if (s->scheduled || s->stopping) return;
    s->scheduled = true;
    emscripten_async_call(RunTask, new SharedPtr(s), delayMs);
}

void Answered(emscripten_fetch_t* fetch) {
    SharedPtr* holder = static_cast<SharedPtr*>(fetch->userData);
    SharedPtr s = *holder;
    delete holder;
    const long status = fetch->status;
    const bool ok = status >= 200 && status < 300;
    emscripten_fetch_close(fetch);
    s->request = nullptr;
    s->body.clear();
    ++s->stats.requests;
    s->stats.lastStatus = status;
    if (ok) {
        s->queue->Acknowledge(s->lastSeq);
        s->stats.deliveredEvents += s->batchEvents;
        s->backoff.Reset();
        s->nextAttempt = emscripten_get_now();
        Schedule(s, 0);  // nothing once stopped

    } else {
        ++s->stats.failures;
        if (status == 0) s->stats.lastError = "no answer (refused, timed out, or not allowed by the browser)";
        const double wait = s->backoff.Next() * 1000.0;
        s->nextAttempt = emscripten_get_now() + wait;
        Schedule(s, int(wait) + 1);
    }
}

void Send(const SharedPtr& s) {
    const std::vector<QueuedEvent> batch = s->queue->Front(s->settings.batchSize);
    if (batch.empty()) return;
    s->body = EventUploader::BatchBody(batch, s->queue->droppedTotal(), s->queue->droppedUnanswered());
    s->lastSeq = batch.back().seq;
    // From here on the collector may hold them, whatever the answer (as on the desktop).
    s->queue->MarkSent(s->lastSeq);
    s->batchEvents = batch.size();
    static const char* const kHeaders[] = {"Content-Type", "application/json", nullptr};
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "POST");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;  // the answer's body is read and dropped
    attr.requestHeaders = kHeaders;
    attr.requestData = s->body.data();
    attr.requestDataSize = s->body.size();
    attr.timeoutMSecs = static_cast<unsigned long>(s->settings.http.timeout.count());
    attr.onsuccess = Answered;
    attr.onerror = Answered;
    attr.userData = new SharedPtr(s);
    s->request = emscripten_fetch(&attr, s->settings.collector.url.c_str());
}

void RunTask(void* arg) {
    SharedPtr* holder = static_cast<SharedPtr*>(arg);
    SharedPtr s = *holder;
    delete holder;
    s->scheduled = false;
    if (s->stopping) return;
    s->queue->Maintain();
    if (s->settings.collector.empty() || s->request || s->queue->size() == 0) return;
    const double now = emscripten_get_now();
    if (now < s->nextAttempt) {  // new events do not shorten the back-off
        Schedule(s, int(s->nextAttempt - now) + 1);
        return;
    }
    Send(s);
}

}  // namespace

struct EventUploader::Shared : UploaderState {};

EventUploader::EventUploader(std::shared_ptr<EventQueue> queue, UploadSettings settings)
    : shared_(std::make_shared<Shared>()) {
    shared_->queue = std::move(queue);
    shared_->settings = std::move(settings);
    if (shared_->settings.batchSize == 0) shared_->settings.batchSize = 1;
    shared_->backoff = Backoff(shared_->settings.backoff, shared_->settings.seed);
    shared_->nextAttempt = emscripten_get_now();
    Schedule(shared_, 0);
}

EventUploader::~EventUploader() { Stop(); }

void EventUploader::Notify() { Schedule(shared_, 0); }

void EventUploader::Stop() {
    Shared& s = *shared_;
    if (s.stopping) return;
    s.stopping = true;
    // A request under way is left to end by itself (answer, error or time-out): its callback
    // holds what it uses, finishes its events on a 2xx and schedules nothing more. Closing it
    // here instead would race the browser's own abort callback over the same request.
    s.queue->Maintain();
}

UploadStats EventUploader::stats() const { return shared_->stats; }

}  // namespace engine

#endif  // __EMSCRIPTEN__

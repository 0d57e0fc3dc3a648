// Sends the events of an EventQueue to a collector, from a thread of its own.
//
// Model: the uploader's thread takes the oldest events in batches and POSTs each batch as
//     {"dropped":D,"droppedUnanswered":U,"events":[{"seq":1,...},{"seq":2,...}]}
// (D: events the queue ever dropped by its bound before sending them, so the collector can
// tell a gap; U: events it dropped after a send that got no answer, which the collector may
// or may not hold). A batch is marked sent (EventQueue::MarkSent) before it goes out. Only a
// 2xx answer finishes the batch's events; any other answer, a time-out or no connection
// leaves them first in line and waits before the next attempt (Backoff: exponential with
// jitter, reset by a success). So events arrive in order, and an event arrives twice only
// when no answer came for it, carrying the same "seq" both times. The thread also runs the
// queue's Maintain (state, flush, rewrite), so no file or network work is ever done by the
// caller: Notify (after an append, or when the application goes to the background) only
// wakes the thread. With no collector the thread only keeps the queue tidy.
// Stop (also the destructor) lets an answer under way arrive for at most `stopGrace`, then
// cancels the request; nothing else waits on the network. Should the thread still not end
// (a stuck name lookup), it is left to finish on its own: it owns what it uses.
//
// Not here: what the events say, the address policy (HttpEndpoint.h), retry hints from the
// server.
#pragma once

#include "engine/net/Backoff.h"
#include "engine/net/EventQueue.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpEndpoint.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace engine {

struct UploadSettings {
    HttpEndpoint collector;  // empty: nothing is sent
    std::size_t batchSize = 50;
    BackoffSettings backoff;
    HttpOptions http;
    std::chrono::milliseconds stopGrace{250};
    uint64_t seed = 0;  // of the back-off jitter; 0: from the operating system
};

struct UploadStats {
    uint64_t requests = 0;         // batches sent (answered or not)
    uint64_t deliveredEvents = 0;  // events finished by a 2xx answer
    uint64_t failures = 0;         // requests without a 2xx answer
    long lastStatus = 0;           // status of the last answer; 0 if none came
    std::string lastError;         // transport error of the last request without an answer
};

class EventUploader {
public:
    // Starts the thread.
    EventUploader(std::shared_ptr<EventQueue> queue, UploadSettings settings);
    ~EventUploader();
    EventUploader(const EventUploader&) = delete;
    EventUploader& operator=(const EventUploader&) = delete;

    // Wakes the thread: there are new events, or the application is going to the background.
    void Notify();
    // Ends the thread (see the header comment). Later calls do nothing.
    void Stop();
    UploadStats stats() const;

    // The request body for `events`.
    static std::string BatchBody(const std::vector<QueuedEvent>& events, uint64_t dropped, uint64_t droppedUnanswered);

private:
    struct Shared;
    static void Run(Shared& shared);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace engine

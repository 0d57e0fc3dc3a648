// The request body of one upload batch, the same for the desktop's uploader thread and the
// web's fetch-driven uploader (engine/net/EventUploaderWeb.cpp).
#include "engine/net/EventUploader.h"

namespace engine {

std::string EventUploader::BatchBody(const std::vector<QueuedEvent>& events, uint64_t dropped,
                                     uint64_t droppedUnanswered) {
    std::size_t size = 64;
    for (const QueuedEvent& e : events) size += e.line.size() + 1;
    std::string body;
    body.reserve(size);
    body += "{\"dropped\":";
    body += std::to_string(dropped);
    body += ",\"droppedUnanswered\":";
    body += std::to_string(droppedUnanswered);
    body += ",\"events\":[";
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (i) body += ',';
        body += events[i].line;
    }
    body += "]}";
    return body;
}

}  // namespace engine

// The request body of one upload batch, the same for the desktop's uploader thread and the
// web's fetch-driven uploader (engine/net/EventUploaderWeb.cpp).
#include "engine/net/EventUploader.h"

namespace engine {

std::string EventUploader::BatchBody(const std::vector<QueuedEvent>& events, uint64_t droppedTotal) {
    std::size_t size = 32;
    for (const QueuedEvent& e : events) size += e.line.size() + 1;
    std::string body;
    body.reserve(size);
    body += "{\"dropped\":";
    body += std::to_string(droppedTotal);
    body += ",\"events\":[";
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (i) body += ',';
        body += events[i].line;
    }
    body += "]}";
    return body;
}

}  // namespace engine

// A blocking HTTP client for uploads, on libcurl, that another thread can interrupt.
//
// Model: one client sends one request at a time, from the thread that owns it (never the
// game's main thread: a request may take as long as its time-outs allow). PostJson sends a
// body with "Content-Type: application/json" and returns the status code the server answered,
// or status 0 and the transport error (refused, timed out, cancelled...). Connections are
// reused between requests to the same server. TLS peers are always verified (libcurl's
// default, never switched off); redirects are not followed; only http and https are spoken;
// loopback addresses never go through a proxy. Cancel(), from any thread, ends the request
// under way within moments (and every later one, until ClearCancel()) without an answer.
// The response body is read and discarded. libcurl is loaded (CurlLibrary.h) and set up on
// the first request, so making a client that never sends (no collector configured) costs
// nothing; when it cannot be loaded, every request fails with the reason.
//
// Not here: address policy (HttpEndpoint.h), retries (EventUploader.h), responses' bodies.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct HttpOptions {
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds timeout{15000};  // the whole request, connect included
};

struct HttpResult {
    long status = 0;    // the server's status code; 0 when no answer came
    std::string error;  // why no answer came (status 0)
    bool ok() const { return status >= 200 && status < 300; }
};

class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpResult PostJson(const std::string& url, std::string_view body, const HttpOptions& options = {});

    // Thread-safe: the request under way ends without an answer, and so does every later one
    // until ClearCancel().
    void Cancel();
    void ClearCancel();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine

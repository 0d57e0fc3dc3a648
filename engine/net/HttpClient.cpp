#include "engine/net/HttpClient.h"

#include "engine/net/CurlLibrary.h"

#include <atomic>
#include <mutex>

namespace engine {

namespace {

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

struct HttpClient::Impl {
    std::mutex mutex;  // guards the handles' creation against Cancel() from another thread
    bool created = false;
    const CurlLibrary* curl = nullptr;  // set with the handles
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::atomic<bool> cancelled{false};

    // The handles, made on the first request, so that a client that never sends costs
    // nothing: loading libcurl and its global set-up (which reads the TLS library's
    // configuration, millions of instructions) then run on the sending thread rather than
    // the caller's.
    bool Ensure() {
        std::lock_guard lock(mutex);
        if (!created) {
            created = true;
            curl = CurlLibrary::Get();
            if (!curl) return false;
            multi = curl->multiInit();
            easy = curl->easyInit();
            headers = curl->slistAppend(headers, "Content-Type: application/json");
            // No "Expect: 100-continue" round trip before larger bodies.
            headers = curl->slistAppend(headers, "Expect:");
        }
        return multi && easy && headers;
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() {
    const CurlLibrary* curl = impl_->curl;
    if (!curl) return;  // never sent, or libcurl could not be loaded: no handles
    if (impl_->easy) curl->easyCleanup(impl_->easy);
    if (impl_->multi) curl->multiCleanup(impl_->multi);
    curl->slistFreeAll(impl_->headers);
}

void HttpClient::Cancel() {
    impl_->cancelled = true;
    std::lock_guard lock(impl_->mutex);
    if (impl_->multi) impl_->curl->multiWakeup(impl_->multi);
}

void HttpClient::ClearCancel() { impl_->cancelled = false; }

HttpResult HttpClient::PostJson(const std::string& url, std::string_view body, const HttpOptions& options) {
    HttpResult result;
    if (!impl_->Ensure()) {
        result.error = impl_->curl ? "the HTTP client could not be created" : CurlLibrary::error();
        return result;
    }
    const CurlLibrary& curl = *impl_->curl;
    if (impl_->cancelled) {
        result.error = "cancelled";
        return result;
    }
    CURL* e = impl_->easy;
    curl.easySetopt(e, CURLOPT_URL, url.c_str());
    curl.easySetopt(e, CURLOPT_POST, 1L);
    curl.easySetopt(e, CURLOPT_POSTFIELDS, body.data());
    curl.easySetopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl.easySetopt(e, CURLOPT_HTTPHEADER, impl_->headers);
    curl.easySetopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    curl.easySetopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
    curl.easySetopt(e, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easySetopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easySetopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl.easySetopt(e, CURLOPT_USERAGENT, "flexfling");
    curl.easySetopt(e, CURLOPT_WRITEFUNCTION, &Discard);

    curl.multiAddHandle(impl_->multi, e);
    CURLcode code = CURLE_OK;
    bool finished = false;
    while (!finished) {
        int running = 0;
        if (curl.multiPerform(impl_->multi, &running) != CURLM_OK) {
            result.error = "the HTTP client failed";
            break;
        }
        int queued = 0;
        while (CURLMsg* msg = curl.multiInfoRead(impl_->multi, &queued))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
                code = msg->data.result;
                finished = true;
            }
        if (finished) break;
        if (impl_->cancelled) {
            result.error = "cancelled";
            break;
        }
        // Woken early by Cancel(); otherwise at least every 100 ms, though libcurl's own
        // time-outs end the request anyway.
        curl.multiPoll(impl_->multi, nullptr, 0, 100, nullptr);
    }
    if (finished) {
        if (code == CURLE_OK) curl.easyGetinfo(e, CURLINFO_RESPONSE_CODE, &result.status);
        else result.error = curl.easyStrerror(code);
    }
    curl.multiRemoveHandle(impl_->multi, e);
    return result;
}

}  // namespace engine

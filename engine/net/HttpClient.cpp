#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>

namespace engine {

namespace {

void GlobalInit() {
    // curl_global_init is not thread-safe in every libcurl build: once, whoever comes first.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::atomic<bool> cancelled{false};
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    GlobalInit();
    impl_->multi = curl_multi_init();
    impl_->easy = curl_easy_init();
    impl_->headers = curl_slist_append(impl_->headers, "Content-Type: application/json");
    // No "Expect: 100-continue" round trip before larger bodies.
    impl_->headers = curl_slist_append(impl_->headers, "Expect:");
}

HttpClient::~HttpClient() {
    if (impl_->easy) curl_easy_cleanup(impl_->easy);
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
    curl_slist_free_all(impl_->headers);
}

void HttpClient::Cancel() {
    impl_->cancelled = true;
    if (impl_->multi) curl_multi_wakeup(impl_->multi);
}

void HttpClient::ClearCancel() { impl_->cancelled = false; }

HttpResult HttpClient::PostJson(const std::string& url, std::string_view body, const HttpOptions& options) {
    HttpResult result;
    if (!impl_->multi || !impl_->easy || !impl_->headers) {
        result.error = "the HTTP client could not be created";
        return result;
    }
    if (impl_->cancelled) {
        result.error = "cancelled";
        return result;
    }
    CURL* e = impl_->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, impl_->headers);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "flexfling");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Discard);

    curl_multi_add_handle(impl_->multi, e);
    CURLcode code = CURLE_OK;
    bool finished = false;
    while (!finished) {
        int running = 0;
        if (curl_multi_perform(impl_->multi, &running) != CURLM_OK) {
            result.error = "the HTTP client failed";
            break;
        }
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &queued))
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
        curl_multi_poll(impl_->multi, nullptr, 0, 100, nullptr);
    }
    if (finished) {
        if (code == CURLE_OK) curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &result.status);
        else result.error = curl_easy_strerror(code);
    }
    curl_multi_remove_handle(impl_->multi, e);
    return result;
}

}  // namespace engine

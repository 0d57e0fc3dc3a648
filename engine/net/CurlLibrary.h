// libcurl, loaded when the first request is sent rather than when the program starts.
//
// Model: the program does not link libcurl. Linking it would load it, and the thirty-odd
// libraries it depends on (TLS, Kerberos, LDAP, IDN...), into every process at start-up, and
// make every symbol the program binds look through all of them: some milliseconds that every
// `flexfling sim` and every test paid for a library that runs only when a collector is
// configured. Instead the functions the HTTP client calls are resolved from the shared
// library (FF_CURL_LIBRARY, the build's libcurl) on first use, together with libcurl's
// global set-up, once per process. Get() returns null when the library or one of its
// functions is missing; error() then says which.
//
// Not here: what is sent (HttpClient.h). Types and constants come from <curl/curl.h>.
#pragma once

#include <curl/curl.h>

#include <string>

namespace engine {

struct CurlLibrary {
    CURLcode (*globalInit)(long flags);
    CURL* (*easyInit)();
    void (*easyCleanup)(CURL*);
    CURLcode (*easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
    const char* (*easyStrerror)(CURLcode);
    CURLM* (*multiInit)();
    CURLMcode (*multiCleanup)(CURLM*);
    CURLMcode (*multiAddHandle)(CURLM*, CURL*);
    CURLMcode (*multiRemoveHandle)(CURLM*, CURL*);
    CURLMcode (*multiPerform)(CURLM*, int*);
    CURLMsg* (*multiInfoRead)(CURLM*, int*);
    CURLMcode (*multiPoll)(CURLM*, curl_waitfd[], unsigned int, int, int*);
    CURLMcode (*multiWakeup)(CURLM*);
    curl_slist* (*slistAppend)(curl_slist*, const char*);
    void (*slistFreeAll)(curl_slist*);

    // Loads the library and runs its global set-up on the first call (thread-safe); null
    // when it cannot be loaded.
    static const CurlLibrary* Get();
    // Why Get() returned null (empty while it has not failed).
    static const std::string& error();
};

}  // namespace engine

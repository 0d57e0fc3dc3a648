/*
 * Binds libcurl at run time through dlopen and dlsym and shares one table of its functions across
 * the process. Get() and error() both go through Load(), where whichever call comes first does the
 * work and later ones read the stored result. A failed load is remembered, not retried.
 */
#include "engine/net/CurlLibrary.h"

#include <dlfcn.h>

#include <algorithm>
#include <iterator>
#include <mutex>

#ifndef FF_CURL_LIBRARY
// Must be a string literal: the messages below join it to their text by literal concatenation.
#define FF_CURL_LIBRARY "libcurl.so.4"
#endif

namespace engine {

namespace {

// While ok is false, api may be null or only partly filled.
struct Loaded {
    CurlLibrary api{};
    bool ok = false;
    std::string error;
};

// F is deduced from the table's member, so nothing checks the symbol's real signature: the member
// types must match libcurl's declarations.
template <class F> bool Resolve(void* handle, const char* name, F& out, std::string& error) {
    out = reinterpret_cast<F>(dlsym(handle, name));
    if (!out && error.empty()) error = std::string(FF_CURL_LIBRARY ": no ") + name;
    return out != nullptr;
}

Loaded& Load() {
    static Loaded loaded;
    static std::once_flag once;
    // curl_global_init is not thread-safe in every libcurl build: once, whoever comes first.
    std::call_once(once, [] {
        // Kept loaded for the rest of the process: handles may live until exit.
        void* h = dlopen(FF_CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            // Reading dlerror() clears it, so its result is kept and tested for null before use.
            const char* why = dlerror();
            loaded.error = std::string(FF_CURL_LIBRARY ": ") + (why ? why : "cannot be loaded");
            return;
        }
        CurlLibrary& a = loaded.api;
        std::string& e = loaded.error;
        // Every name is looked up (a braced list is evaluated in order); the error names the first missing.
        const bool resolved[] = {
            Resolve(h, "curl_global_init", a.globalInit, e),
            Resolve(h, "curl_easy_init", a.easyInit, e),
            Resolve(h, "curl_easy_cleanup", a.easyCleanup, e),
            Resolve(h, "curl_easy_setopt", a.easySetopt, e),
            Resolve(h, "curl_easy_getinfo", a.easyGetinfo, e),
            Resolve(h, "curl_easy_strerror", a.easyStrerror, e),
            Resolve(h, "curl_multi_init", a.multiInit, e),
            Resolve(h, "curl_multi_cleanup", a.multiCleanup, e),
            Resolve(h, "curl_multi_add_handle", a.multiAddHandle, e),
            Resolve(h, "curl_multi_remove_handle", a.multiRemoveHandle, e),
            Resolve(h, "curl_multi_perform", a.multiPerform, e),
            Resolve(h, "curl_multi_info_read", a.multiInfoRead, e),
            Resolve(h, "curl_multi_poll", a.multiPoll, e),
            Resolve(h, "curl_multi_wakeup", a.multiWakeup, e),
            Resolve(h, "curl_slist_append", a.slistAppend, e),
            Resolve(h, "curl_slist_free_all", a.slistFreeAll, e),
        };
        const bool ok = std::all_of(std::begin(resolved), std::end(resolved), [](bool r) { return r; });
        if (!ok) return;
        if (a.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            e = std::string(FF_CURL_LIBRARY ": its global set-up failed");
            return;
        }
        loaded.ok = true;
    });
    return loaded;
}

}  // namespace

// The table has static storage: callers may keep the pointer and must not free it.
const CurlLibrary* CurlLibrary::Get() {
    Loaded& l = Load();
    return l.ok ? &l.api : nullptr;
}

// Starts the load if none has run, so an empty text means it succeeded.
const std::string& CurlLibrary::error() { return Load().error; }

}  // namespace engine

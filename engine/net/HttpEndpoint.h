// An address that uploads may be sent to, checked when content loads.
//
// Model: "scheme://host[:port][/path][?query]" text. https may name any host; plain http only
// this machine (localhost, 127.0.0.0/8, [::1]): over http the data travels in clear and the
// peer cannot be verified, so it serves loopback collectors (tests, a developer's local
// collector) and nothing else. Empty text means "no address": nothing is sent.
// Display() gives scheme://host[:port] for logs, never the rest: a path, query or user part
// may carry tokens. Content authors the address as a JSON string; a refused one is a load
// error naming the field.
//
// Not here: name resolution, certificate policy (the HTTP client always verifies), sending.
#pragma once

#include "engine/content/TypeRegistry.h"

#include <string>
#include <string_view>

namespace engine {

struct HttpEndpoint {
    std::string url;

    bool empty() const { return url.empty(); }
    // scheme://host[:port] of a valid address; "" for an empty one.
    std::string Display() const;

    // What is wrong with `text` as an address; empty when it may be used (empty text may).
    static std::string Check(std::string_view text);
    // Whether `host` (as written in an address, IPv6 in brackets) names this machine.
    static bool IsLoopbackHost(std::string_view host);
};

template <> struct FieldTraits<HttpEndpoint> {
    static bool Load(HttpEndpoint& v, const Json& j, LoadContext& ctx);
    static void Copy(HttpEndpoint& d, const HttpEndpoint& s, const RefRemap&) { d = s; }
};

}  // namespace engine

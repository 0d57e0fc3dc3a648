/*
 * Parses and judges upload addresses. Split cuts the text into scheme, host and port or gives a
 * reason, and both Check and Display build on it. Check adds the rule that plain http needs a
 * loopback host, decided from the text alone without a name lookup. Load runs Check before it
 * stores anything, so a refused address leaves the old value in place.
 */
#include "engine/net/HttpEndpoint.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace engine {

namespace {

// `host` and `port` are views into the text given to Split, so that text must outlive them.
struct Parts {
    std::string scheme;     // lower case
    std::string_view host;  // as written; IPv6 with its brackets
    std::string_view port;  // digits, or empty
};

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Splits `text`; on failure returns nullopt and says why.
std::optional<Parts> Split(std::string_view text, std::string& why) {
    // As unsigned values, bytes of 0x80 and above compare greater than 0x7f and are refused; as
    // signed char they could be negative.
    for (unsigned char c : text)
        if (c <= ' ' || c >= 0x7f) {
            why = "an address may not contain spaces, control or non-ASCII characters";
            return std::nullopt;
        }
    const std::size_t colon = text.find("://");
    if (colon == std::string_view::npos || colon == 0) {
        why = "expected an address of the form https://host[:port][/path]";
        return std::nullopt;
    }
    Parts p;
    p.scheme = Lower(text.substr(0, colon));
    if (p.scheme != "http" && p.scheme != "https") {
        why = "the address must start with https:// (or http:// for this machine), not " + p.scheme + "://";
        return std::nullopt;
    }
    std::string_view authority = text.substr(colon + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    // An IPv6 host contains colons itself, so its end is found by the bracket; "[::1]:80" gives
    // host "[::1]" and leaves ":80".
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            why = "an IPv6 host must end with ']'";
            return std::nullopt;
        }
        p.host = authority.substr(0, close + 1);
        authority.remove_prefix(close + 1);
        if (!authority.empty() && authority.front() != ':') {
            why = "unexpected text after the IPv6 host";
            return std::nullopt;
        }
    } else {
        p.host = authority.substr(0, authority.find(':'));
        authority.remove_prefix(p.host.size());
    }
    if (p.host.empty() || p.host == "[]") {
        why = "the address names no host";
        return std::nullopt;
    }
    if (!authority.empty()) {  // ":port"
        p.port = authority.substr(1);
        // The limit of five digits also keeps std::stoi within range. A colon with nothing after
        // it is refused.
        const bool digits = !p.port.empty() && p.port.size() <= 5 &&
                            std::all_of(p.port.begin(), p.port.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || std::stoi(std::string(p.port)) < 1 || std::stoi(std::string(p.port)) > 65535) {
            why = "the port must be a number from 1 to 65535";
            return std::nullopt;
        }
    }
    return p;
}

bool IsIpv4Loopback(std::string_view host) {
    // Four decimal parts of at most 255, the first 127.
    int parts = 0;
    std::size_t start = 0;
    while (start <= host.size()) {
        const std::size_t dot = std::min(host.find('.', start), host.size());
        const std::string_view part = host.substr(start, dot - start);
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        const int value = std::stoi(std::string(part));
        if (value > 255 || (parts == 0 && value != 127)) return false;
        ++parts;
        start = dot + 1;
    }
    return parts == 4;
}

}  // namespace

bool HttpEndpoint::IsLoopbackHost(std::string_view host) {
    const std::string h = Lower(host);
    return h == "localhost" || h == "[::1]" || IsIpv4Loopback(h);
}

std::string HttpEndpoint::Check(std::string_view text) {
    if (text.empty()) return {};
    std::string why;
    std::optional<Parts> p = Split(text, why);
    if (!p) return why;
    if (p->scheme == "http" && !IsLoopbackHost(p->host))
        return "plain http:// is only allowed to this machine (localhost, 127.x.x.x, [::1]); use https:// for " +
               Lower(p->host);
    return {};
}

// Applies only the syntax rules of Split, not the http rule of Check; text that cannot be split
// gives an empty string.
std::string HttpEndpoint::Display() const {
    std::string why;
    std::optional<Parts> p = Split(url, why);
    if (!p) return {};
    std::string out = p->scheme + "://" + Lower(p->host);
    if (!p->port.empty()) out += ":" + std::string(p->port);
    return out;
}

bool FieldTraits<HttpEndpoint>::Load(HttpEndpoint& v, const Json& j, LoadContext& ctx) {
    if (!j.is_string()) {
        ctx.Error("expected an address as a string, got " + JsonTypeName(j));
        return false;
    }
    const std::string& text = j.get_ref<const std::string&>();
    if (std::string why = HttpEndpoint::Check(text); !why.empty()) {
        ctx.Error(why);
        return false;
    }
    v.url = text;
    return true;
}

}  // namespace engine

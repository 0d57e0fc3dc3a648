#include "engine/net/HttpEndpoint.h"

#include <gtest/gtest.h>

using engine::HttpEndpoint;

namespace {

TEST(HttpEndpoint, AddressesThatMayBeUsed) {
    const struct {
        const char* url;
        const char* display;
    } cases[] = {
        {"", ""},
        {"https://collect.example.com/v1/events", "https://collect.example.com"},
        {"HTTPS://Collect.Example.com:8443/e?app=1", "https://collect.example.com:8443"},
        {"https://user:secret@collect.example.com/e", "https://collect.example.com"},
        {"http://127.0.0.1:8080/events", "http://127.0.0.1:8080"},
        {"http://127.12.0.9/events", "http://127.12.0.9"},
        {"http://localhost:9000", "http://localhost:9000"},
        {"http://[::1]:9000/e", "http://[::1]:9000"},
        {"https://[2001:db8::1]/e", "https://[2001:db8::1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(HttpEndpoint::Check(c.url), "");
        EXPECT_EQ(HttpEndpoint{c.url}.Display(), c.display);
    }
}

TEST(HttpEndpoint, AddressesThatAreRefusedSayWhy) {
    const struct {
        const char* url;
        const char* why;
    } cases[] = {
        {"http://collect.example.com/events", "only allowed to this machine"},
        {"http://128.0.0.1/events", "only allowed to this machine"},
        {"http://127.0.0.1.example.com/", "only allowed to this machine"},
        {"ftp://127.0.0.1/", "must start with https://"},
        {"collect.example.com/events", "of the form"},
        {"https:///events", "names no host"},
        {"https://example.com:0/", "port"},
        {"https://example.com:99999/", "port"},
        {"https://example.com:80a/", "port"},
        {"https://[::1/", "IPv6"},
        {"https://example.com/a b", "spaces"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const std::string why = HttpEndpoint::Check(c.url);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(why.find("secret"), std::string::npos);
    }
}

}  // namespace

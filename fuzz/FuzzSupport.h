// What the fuzz targets share: a check that stops the run with a message when a property
// fails (libFuzzer then saves the input), and a quiet log.
#pragma once

#include "engine/platform/Log.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// A property every input must keep; a violation is a finding, reported like a crash.
inline void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz property violated: %s\n", what);
    std::abort();
}

// Drops the log lines the inputs provoke by the million.
inline void SilenceLog() {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
}

}  // namespace fuzz

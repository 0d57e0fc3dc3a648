/*
 * Filters each line by level, then hands it to the installed sink or, when none is set, prints it
 * to stderr. Sink and threshold are function-local statics built on first use, so logging from
 * another file's static initialisation works.
 */
#include "engine/platform/Log.h"

#include <cstdio>

namespace engine {

namespace {
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
LogLevel& Threshold() {
    static LogLevel level = LogLevel::Info;
    return level;
}
}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warn: return "warn";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
    if (level < Threshold()) return;
    if (CurrentSink()) {
        CurrentSink()(level, text);
        return;
    }
    // The view need not end in a zero byte, so its length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
}

Log::Sink Log::SetSink(Sink sink) {
    Sink old = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return old;
}

void Log::SetThreshold(LogLevel level) { Threshold() = level; }

}  // namespace engine

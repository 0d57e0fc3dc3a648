// The engine log: one sink, four levels.
//
// Model: every line goes to the current sink (stderr by default) as "[level] text". Tests and
// tools may replace the sink to capture lines, or raise the threshold to silence chatter.
//
// Not here: files, rotation, formatting helpers.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3 };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;
    static void Write(LogLevel level, std::string_view text);
    static void Debug(std::string_view t) { Write(LogLevel::Debug, t); }
    static void Info(std::string_view t) { Write(LogLevel::Info, t); }
    static void Warn(std::string_view t) { Write(LogLevel::Warn, t); }
    static void Error(std::string_view t) { Write(LogLevel::Error, t); }
    // Replaces the sink; an empty sink restores the default (stderr). Returns the old one.
    static Sink SetSink(Sink sink);
    // Lines below `level` are dropped. Default: Info.
    static void SetThreshold(LogLevel level);
    static const char* LevelName(LogLevel level);
};

}  // namespace engine

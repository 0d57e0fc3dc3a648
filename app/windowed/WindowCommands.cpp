/*
 * Looks up the command name in a small table and returns the chosen function's exit code
 * unchanged.
 */
#include "app/windowed/WindowCommands.h"

#include <cstdio>
#include <string_view>

namespace app {

namespace {
struct WindowCommand {
    std::string_view name;
    int (*run)(const Options& options);
};
// A command missing from this table gets the error message and exit code 3.
constexpr WindowCommand kWindowCommands[] = {{"play", RunPlay}, {"shot", RunShot}};
}  // namespace

int RunWindowCommand(const Options& options, char** /*argv*/) {
    for (const WindowCommand& c : kWindowCommands)
        if (c.name == options.command) return c.run(options);
    std::fprintf(stderr, "flexfling %s: this program does not run it\n", options.command.c_str());
    return 3;
}

}  // namespace app

// The flexfling commands: one table from which the parser learns each command's options,
// help and the README's usage lines are written (Cli.h), and main() runs the command.
//
// A command's `flags` is its usage line without the values, in the order help shows it:
//   "[--content] [--do | --script] --out (--level | --all)"
// a bracketed group is optional, a bare option or a parenthesised group required; options of
// one group joined by '|' exclude each other (a required group takes exactly one). Each
// option's value and description are in the option table (Cli.cpp); the parser refuses an
// option the command does not name, and checks the groups.
// Windowed commands open a window or a GL context: the windowed program runs them, the
// headless one hands them over (ProgramMain.h), so their `run` is null here.
#pragma once

#include "app/common/Options.h"

#include <span>
#include <string_view>
#include <vector>

namespace app {

struct Command {
    std::string_view name;
    std::string_view flags;
    std::string_view summary;  // one line for the overview
    std::string_view about;    // help's paragraph before the options
    std::string_view exits;    // help's last paragraph (exit codes), or empty
    bool windowed = false;
    int (*run)(const Options& options) = nullptr;
};

std::span<const Command> Commands();
const Command* FindCommand(std::string_view name);

// One group of a command's `flags`: "[--do | --script]" is {{"--do", "--script"}, false}.
struct FlagGroup {
    std::vector<std::string_view> flags;
    bool required = false;
};
std::vector<FlagGroup> FlagGroups(const Command& command);
// Whether `command`'s usage names `flag` ("--data").
bool Takes(const Command& command, std::string_view flag);

int RunSim(const Options& options);
int RunValidate(const Options& options);
int RunSolve(const Options& options);

}  // namespace app

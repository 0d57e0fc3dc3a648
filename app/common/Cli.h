// The flexfling command line: `flexfling <command> [options]`.
//
// Parse() turns the arguments into Options or into help or an error message; it does no
// work of its own (a --script file is read by the command). What it accepts comes from two
// tables: the commands (Commands.h: each command's options and their groups) and the options
// (Cli.cpp: each option's value, its reader and its description). Values are checked strictly
// (whole numbers, finite seconds, WxH sizes) so a typo is reported rather than half
// understood. Options may be written "--seed 5" or "--seed=5"; each may be given once.
// The help text and the usage lines of the README's "Command line" section are written from
// the same tables and the level runs' step language (LevelSteps.h); a test holds the README
// to them.
// Defaults that depend on the machine (content and data directories) are left empty here and
// filled in by main() (ProgramMain.h).
#pragma once

#include "app/common/Options.h"

#include <string>
#include <string_view>
#include <vector>

namespace app {

struct ParseResult {
    enum class Kind { Run, Help, Error };
    Kind kind = Kind::Error;
    Options options;   // for an Error, options.command names the command (if it was known)
    std::string text;  // the help text (Help) or what is wrong (Error)
};

// `args` excludes the program name.
ParseResult Parse(const std::vector<std::string>& args);
// The overview of every command, or one command's help (empty command: the overview).
std::string HelpText(std::string_view command = {});
// Every command's usage line ("flexfling sim    [--content DIR] ..."), wrapped, one after
// another: the README's command block.
std::string UsageLines();

}  // namespace app

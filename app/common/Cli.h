// The flexfling command line: `flexfling play|sim|validate|shot [options]`.
//
// Parse() turns the arguments into Options (Commands.h) or into help or an error message; it
// does no work of its own (a --script file is read by the command). Values are checked strictly (whole
// numbers, finite seconds, WxH sizes) so a typo is reported rather than half understood.
// Options may be written "--seed 5" or "--seed=5"; each may be given once.
// Defaults that depend on the machine (content and data directories) are left empty here and
// filled in by main().
#pragma once

#include "app/Commands.h"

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

}  // namespace app

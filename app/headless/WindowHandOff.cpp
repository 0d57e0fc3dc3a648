// play and shot from the headless program: it replaces itself with `flexfling-windowed`, the
// program beside it that links SDL and GL, passing the same command line (exec keeps the
// process, its standard streams and its exit status). The command line was parsed here
// first, so a bad argument is reported without loading anything.
#include "app/WindowCommands.h"

#include "engine/platform/DataDirectory.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace app {

int RunWindowCommand(const Options& options, char** argv) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path windowed = (ec ? std::filesystem::path(argv[0]) : self).parent_path() / "flexfling-windowed";
    const std::string program = windowed.string();
    argv[0] = const_cast<char*>(program.c_str());
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "flexfling %s: cannot run '%s' (%s); this build may have no window support\n",
                 options.command.c_str(), program.c_str(), std::strerror(errno));
    return 2;
}

std::string DefaultDataDirectory() { return engine::DataDirectory::Fallback().string(); }

}  // namespace app

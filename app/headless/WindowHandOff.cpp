/*
 * Looks for the windowed program in the directory of the running executable and replaces this
 * process with it, so the lines after the exec are reached only on failure.
 */
#include "app/headless/WindowHandOff.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace app {

int HandOffWindowCommand(const Options& options, char** argv) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path windowed = (ec ? std::filesystem::path(argv[0]) : self).parent_path() / "flexfling-windowed";
    const std::string program = windowed.string();
    // The new argv[0] points into program's buffer, so that string has to stay alive until execv.
    argv[0] = const_cast<char*>(program.c_str());
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "flexfling %s: cannot run '%s' (%s); this build may have no window support\n",
                 options.command.c_str(), program.c_str(), std::strerror(errno));
    return 2;
}

}  // namespace app

// flexfling validate: every content file loaded once, every problem printed.
#include "app/Commands.h"
#include "app/Registration.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/TypeRegistry.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace app {

// Returns 2 for a missing directory or any error, 1 for warnings alone and 0 for neither, so a
// script can tell the three apart.
int RunValidate(const Options& options) {
    std::error_code ec;
    if (!std::filesystem::is_directory(options.contentDir, ec)) {
        std::fprintf(stderr, "flexfling validate: content directory '%s' not found\n", options.contentDir.c_str());
        return 2;
    }
    // The types are registered before the library reads any content that may name them.
    RegisterAllTypes(engine::TypeRegistry::Global());
    engine::ContentLibrary library(options.contentDir);
    // Gathers the problems inside the library; the loops below print them, errors first.
    library.ValidateAll();
    for (const std::string& e : library.errors()) std::fprintf(stderr, "%s\n", e.c_str());
    for (const std::string& w : library.warnings()) std::fprintf(stderr, "warning: %s\n", w.c_str());
    const std::size_t errors = library.errors().size(), warnings = library.warnings().size();
    // Errors decide over warnings: 3 errors and 2 warnings print "3 problems and 2 warnings" and
    // return 2.
    if (errors > 0) {
        // The temporary string behind c_str() lives until the whole call ends, so fprintf can
        // still read it.
        std::fprintf(stderr, "flexfling validate: %zu problem%s%s in %s\n", errors, errors == 1 ? "" : "s",
                     warnings ? (" and " + std::to_string(warnings) + " warning" + (warnings == 1 ? "" : "s")).c_str() : "",
                     options.contentDir.c_str());
        return 2;
    }
    if (warnings > 0) {
        // The game loads this content and works around each fault, but it is still a fault.
        std::fprintf(stderr, "flexfling validate: %zu warning%s in %s (the game loads, working around them)\n",
                     warnings, warnings == 1 ? "" : "s", options.contentDir.c_str());
        return 1;
    }
    // Success is reported on stdout, while problems and their summaries go to stderr.
    std::printf("flexfling validate: %s: no problems\n", options.contentDir.c_str());
    return 0;
}

}  // namespace app

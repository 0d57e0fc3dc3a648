// flexfling validate: every content file loaded once, every problem printed.
#include "app/Commands.h"
#include "app/Registration.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/TypeRegistry.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace app {

int RunValidate(const Options& options) {
    std::error_code ec;
    if (!std::filesystem::is_directory(options.contentDir, ec)) {
        std::fprintf(stderr, "flexfling validate: content directory '%s' not found\n", options.contentDir.c_str());
        return 2;
    }
    RegisterAllTypes(engine::TypeRegistry::Global());
    engine::ContentLibrary library(options.contentDir);
    const bool ok = library.ValidateAll();
    for (const std::string& e : library.errors()) std::fprintf(stderr, "%s\n", e.c_str());
    if (!ok) {
        const std::size_t n = library.errors().size();
        std::fprintf(stderr, "flexfling validate: %zu problem%s in %s\n", n, n == 1 ? "" : "s", options.contentDir.c_str());
        return 2;
    }
    std::printf("flexfling validate: %s: no problems\n", options.contentDir.c_str());
    return 0;
}

}  // namespace app

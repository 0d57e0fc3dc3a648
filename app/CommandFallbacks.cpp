// Stand-ins for the commands whose window and offscreen rendering are not built yet. They are
// weak, so the real RunPlay / RunShot replace them as soon as those files exist; then this file
// goes.
#include "app/Commands.h"

#include <cstdio>

namespace app {

[[gnu::weak]] int RunPlay(const Options&) {
    std::fprintf(stderr, "flexfling play: not built yet\n");
    return 2;
}

[[gnu::weak]] int RunShot(const Options&) {
    std::fprintf(stderr, "flexfling shot: not built yet\n");
    return 2;
}

}  // namespace app

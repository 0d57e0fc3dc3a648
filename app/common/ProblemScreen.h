// What `flexfling play` shows instead of the game when the content it needs cannot be built:
// a level, or a template a level places, has problems. Playing on would show an empty world
// that says nothing; this screen says what is wrong, as `validate` words it.
//
// Model: a world of its own, built in code (the content is what is broken), holding one
// canvas with a dark panel and the text: a heading, the first kMaxListed problems (each
// clipped and escaped like every echo of outside input), how many more there are, and that
// the progress is kept. The game's world is not stepped while it shows, so nothing changes
// the saved record (the save written when the game ends is the record as it was read).
// Frame() lays it out; the caller renders world() as it renders the game's.
//
// Not here: recovering (the player closes the window; `validate` lists every problem).
#pragma once

#include "engine/scene/World.h"

#include <memory>
#include <string>
#include <vector>

namespace app {

class ProblemScreen {
public:
    static constexpr std::size_t kMaxListed = 6;

    explicit ProblemScreen(const std::vector<std::string>& problems);
    engine::World& world() { return *world_; }
    // The text shown.
    const std::string& text() const { return text_; }
    void Frame(float dt);

    static std::string Text(const std::vector<std::string>& problems);

private:
    std::unique_ptr<engine::World> world_;
    std::string text_;
};

}  // namespace app

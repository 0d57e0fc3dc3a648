// Each world looks different on the real content: the sky, the fog and the path's colours
// follow the environment of the saved level, the way the water does.
#include "game/level/EnvironmentStyle.h"

#include "RealLevel.h"

#include "engine/render/Atmosphere.h"
#include "engine/render/MeshRenderer.h"
#include "game/track/PathDeck.h"
#include "game/track/PathSegment.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

// Adds to the loaded level a way to read back the path's drawn colours. They come as a set of hex
// strings, so equal colours collapse and a size of one means the whole path is uniform.
struct LevelRun : testsupport::RealLevel {
    using RealLevel::RealLevel;
    // The colours the path's pieces are drawn in, fragments included.
    std::set<std::string> DeckColors() {
        std::set<std::string> out;
        for (engine::MeshRenderer* r : world().FindAll<engine::MeshRenderer>()) {
            engine::Object* o = &r->object();
            // A renderer counts as deck if its object or the direct parent has PathDeck, or if the
            // object's name contains "Deck". Pieces with neither component nor such a parent are
            // found by name alone, so renaming them would drop them from the check unnoticed.
            const bool deck = o->GetComponent<game::PathDeck>() || (o->parent() && o->parent()->GetComponent<game::PathDeck>()) ||
                              o->name().find("Deck") != std::string::npos;
            // The path's decks, not the scenery's (a path network's planks keep their colour).
            if (!deck || !o->GetComponentInParent<game::PathSegment>(true)) continue;
            engine::Color c = r->EffectiveColor();
            char buf[16];
            // Adding 0.5 before the cast rounds to the nearest step: 0.5 becomes 128, written as
            // 80. Float differences too small to change a step do not count as another colour.
            std::snprintf(buf, sizeof buf, "#%02x%02x%02x", int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f));
            out.insert(buf);
        }
        return out;
    }
};

}  // namespace

TEST(EnvironmentStyle, EachWorldHasItsOwnSkyAndPath) {
    struct Case {
        int saved;
        game::Environment env;
    };
    // Level 33 is back in the environment of level 3. It is checked against its own look like the
    // rest, but the `c.saved < 30` test below keeps it out of the sets that are counted.
    const Case cases[] = {{3, game::Environment::punchIslands},
                          {13, game::Environment::desertOfPower},
                          {23, game::Environment::forsetOfMight},
                          {33, game::Environment::punchIslands}};
    std::set<std::string> skies, paths;
    for (const Case& c : cases) {
        SCOPED_TRACE("saved level " + std::to_string(c.saved));
        LevelRun run(c.saved);
        auto* style = run.world().FindFirst<game::EnvironmentStyle>();
        auto* sky = run.world().FindFirst<engine::Atmosphere>();
        ASSERT_TRUE(style && sky);
        EXPECT_EQ(style->environment(), c.env);
        const game::EnvironmentStyle::Look* look = style->CurrentLook();
        ASSERT_TRUE(look);
        EXPECT_EQ(sky->skyTopColor, look->skyTopColor);
        EXPECT_EQ(sky->fogColor, look->fogColor);
        std::set<std::string> decks = run.DeckColors();
        // An assertion, because `*decks.begin()` below needs a non-empty set.
        ASSERT_EQ(decks.size(), 1u) << "every deck piece and fragment in one colour";
        if (c.saved < 30) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "#%02x%02x%02x", int(look->skyTopColor.r * 255 + 0.5f),
                          int(look->skyTopColor.g * 255 + 0.5f), int(look->skyTopColor.b * 255 + 0.5f));
            skies.insert(buf);
            paths.insert(*decks.begin());
        }
    }
    EXPECT_EQ(skies.size(), 3u) << "three skies";
    EXPECT_EQ(paths.size(), 3u) << "three path colours";
}

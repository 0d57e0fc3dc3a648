// PathDeck bakes its strip (and its object's fracture) when content is loaded; copies share
// the bake only where it is the strip they would build themselves.
#include "game/track/PathDeck.h"

#include "engine/EngineTypes.h"
#include "engine/content/ContentLibrary.h"
#include "engine/fracture/MeshFracture.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "engine/spline/Spline.h"
#include "game/GameTypes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// A segment template with one fractured deck, and a file that places two copies of it: one
// where the template stands, one moved and turned.
struct DeckContent {
    testsupport::TempDir dir;
    engine::World world;
    engine::ContentLibrary library{Written(dir)};

    static std::filesystem::path Written(const testsupport::TempDir& dir) {
        engine::RegisterEngineTypes(engine::TypeRegistry::Global());
        game::RegisterGameTypes(engine::TypeRegistry::Global());
        std::filesystem::create_directories(dir.path() / "templates");
        std::ofstream(dir.path() / "templates/segment.json") << R"({"name": "Segment", "components": [
            {"type": "Spline", "points": [[0, 3, 0], [0.5, 3.2, 4], [1.5, 3.4, 8]]}], "children": [
            {"name": "Deck", "components": [{"type": "MeshRenderer"}, {"type": "PathDeck", "from": 0, "to": 1},
                                            {"type": "MeshFracture", "fragmentCount": 5, "seed": 3}]}]})";
        std::ofstream(dir.path() / "templates/placed.json") << R"({"name": "Placed", "children": [
            {"name": "Here", "template": "templates/segment"},
            {"name": "There", "template": "templates/segment", "position": [4, 0, 10], "rotation": [0, 35, 0]}]})";
        return dir.path();
    }
    static engine::MeshPtr DeckMesh(const engine::Object& segment) {
        return segment.FindChild("Deck")->GetComponent<engine::MeshRenderer>()->mesh;
    }
    static std::vector<const engine::Mesh*> FragmentMeshes(const std::vector<engine::ObjectHandle>& fragments) {
        std::vector<const engine::Mesh*> out;
        for (const engine::ObjectHandle& f : fragments) out.push_back(f->GetComponent<engine::MeshRenderer>()->mesh.get());
        return out;
    }
};

}  // namespace

TEST(PathDeck, TheStripIsBakedWithTheTemplateAndSharedByCopiesThatWouldBuildTheSame) {
    DeckContent c;
    const engine::Object* segment = c.library.Template("templates/segment");
    ASSERT_NE(segment, nullptr) << (c.library.errors().empty() ? "" : c.library.errors()[0]);
    const engine::MeshPtr baked = DeckContent::DeckMesh(*segment);
    ASSERT_TRUE(baked) << "built when the template loaded";

    // Run-time copies at the template's pose take the strip and the fracture's pieces.
    engine::Object& a = c.world.Instantiate(*segment);
    engine::Object& b = c.world.Instantiate(*segment);
    EXPECT_EQ(DeckContent::DeckMesh(a), baked);
    auto pieces = [](engine::Object& s) { return s.FindChild("Deck")->GetComponent<engine::MeshFracture>()->Fracture(); };
    const auto fromA = DeckContent::FragmentMeshes(pieces(a));
    ASSERT_EQ(fromA.size(), 5u);
    EXPECT_EQ(DeckContent::FragmentMeshes(pieces(b)), fromA);

    // A copy placed elsewhere by a file is baked again there; at the template's own pose the
    // file's copy builds the very same strip.
    const engine::Object* placed = c.library.Template("templates/placed");
    ASSERT_NE(placed, nullptr) << (c.library.errors().empty() ? "" : c.library.errors()[0]);
    const engine::MeshPtr here = DeckContent::DeckMesh(*placed->FindChild("Here"));
    const engine::MeshPtr there = DeckContent::DeckMesh(*placed->FindChild("There"));
    ASSERT_TRUE(here && there);
    EXPECT_EQ(here->positions, baked->positions);
    EXPECT_NE(there, baked);
    engine::Object& moved = c.world.Instantiate(*placed);
    EXPECT_EQ(DeckContent::DeckMesh(*moved.FindChild("There")), there) << "its copies share that bake in turn";
    EXPECT_EQ(DeckContent::FragmentMeshes(pieces(*moved.FindChild("There"))).size(), 5u);
    EXPECT_NE(DeckContent::FragmentMeshes(pieces(*moved.FindChild("There"))), fromA);
}

TEST(PathDeck, ACopyWhoseSplineChangedBuildsItsOwnStrip) {
    DeckContent c;
    const engine::Object* segment = c.library.Template("templates/segment");
    ASSERT_NE(segment, nullptr);
    const engine::MeshPtr baked = DeckContent::DeckMesh(*segment);
    // Copied inside a load batch, so the spline can be bent before the deck is created.
    c.world.BeginLoad();
    engine::Object& copy = c.world.Instantiate(*segment);
    copy.GetComponent<engine::Spline>()->SetLocalPoint(2, {-1.5f, 3.4f, 8});
    c.world.EndLoad();
    const engine::MeshPtr own = DeckContent::DeckMesh(copy);
    ASSERT_TRUE(own);
    EXPECT_NE(own, baked);
    EXPECT_NE(own->positions, baked->positions);
}

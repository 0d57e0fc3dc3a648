// Content that would make the game build without bound (a control point at y = 1e6, a deck
// sampled a million times per unit, a fracture into a hundred thousand pieces) or write a
// save it cannot read is refused when it is loaded, each problem at its field; and the deck builder stays bounded even for
// a spline that got past the checks.
#include "engine/EngineTypes.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/TypeRegistry.h"
#include "engine/platform/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/World.h"
#include "engine/spline/Spline.h"
#include "game/GameTypes.h"
#include "game/track/PathDeck.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

// Feeds broken levels through the real content check and looks for the expected message, then goes
// around that check to test the deck builder by itself. Each level is written as a file into a
// temporary directory, validated against a registry of its own, and its problems are returned as
// text. Segment writes the usual level around one bad value, and Has searches the answers. The
// last test needs no files: it calls the builder directly and sets up a spline in code.
std::vector<std::string> ProblemsOf(const std::string& level) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir / "levels");
    std::ofstream(dir / "levels" / "far.json") << level;
    engine::TypeRegistry registry;
    engine::RegisterEngineTypes(registry);
    game::RegisterGameTypes(registry);
    engine::ContentLibrary library(dir.path(), registry);
    EXPECT_FALSE(library.ValidateAll());
    return library.errors();
}

// The points are a whole JSON array, while deck is a bare list of members without braces, as it is
// pasted in after the type. It must hold at least one member, or the comma before it makes the
// JSON invalid.
std::string Segment(const std::string& points, const std::string& deck, int fragments = 6) {
    return R"({"name": "Level", "children": [{"name": "Segment0", "components": [{"type": "Spline", "points": )" +
           points + R"(}], "children": [{"name": "Deck0", "components": [{"type": "MeshRenderer"},
           {"type": "PathDeck", )" + deck + R"(}, {"type": "MeshFracture", "fragmentCount": )" +
           std::to_string(fragments) + "}]}]}]}";
}

// A match on part of the text is enough, so a case may leave out the file name or the end of a
// message.
bool Has(const std::vector<std::string>& problems, const std::string& text) {
    for (const std::string& p : problems)
        if (p.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(ContentLimits, WhatWouldBuildWithoutBoundIsRefusedAtItsField) {
    // Both are valid, so a case built from them is refused for the one value it changes.
    const std::string near = "[[0, 3, 0], [0, 3, 10]]";
    const std::string deck = R"("from": 0, "to": 1)";
    // The figure in the long path case is the sum of its straight lines: 12727.9 + 25455.8 +
    // 25455.8 is about 63639.6, reported as 63639.
    const struct {
        const char* name;
        std::string level;
        const char* problem;
    } cases[] = {
        {"a control point far away", Segment("[[0, 3, 0], [0, 1e6, 10]]", deck),
         "levels/far.json: Level/Segment0: Spline.points[1]: [0.0,1000000.0,10.0] lies outside the world"},
        {"a path too long", Segment("[[0, 0, 0], [9000, 0, 9000], [-9000, 0, -9000], [9000, 0, 9000]]", deck),
         "Level/Segment0: Spline.points: the path through the points is 63639 units long, more than 20000"},
        {"too many points", Segment("[" + [] {
             std::string p;
             // Makes 1025 points, one over the limit. They lie one unit apart, so the path is only
             // 1024 units long and stays well below the length limit of 20000.
             for (int i = 0; i < 1025; ++i) p += std::string(i ? ", " : "") + "[0, 0, " + std::to_string(i) + "]";
             return p;
         }() + "]", deck),
         "Spline.points: at most 1024 points, got 1025"},
        {"a deck sampled a million times a unit", Segment(near, R"("samplesPerUnit": 1e6)"),
         "Level/Segment0/Deck0: PathDeck.samplesPerUnit: must be above 0 and at most 20.0, got 1000000.0"},
        {"a deck a kilometre wide", Segment(near, R"("width": 1000)"), "PathDeck.width: must be above 0"},
        {"a deck running backwards", Segment(near, R"("from": 0.8, "to": 0.2)"), "PathDeck.to: from and to must satisfy"},
        {"a fracture into a hundred thousand pieces", Segment(near, deck, 100000),
         "Level/Segment0/Deck0: MeshFracture.fragmentCount: must be from 1 to 256, got 100000"},
        {"a first record the save file cannot hold",
         R"({"name": "Level", "components": [{"type": "SaveLoadManager", "playerData": {"currentLevel": -1, "currentMoney": 0}}]})",
         "levels/far.json: Level: SaveLoadManager.playerData.currentLevel: -1 is negative (the save file cannot hold it)"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> problems = ProblemsOf(c.level);
        EXPECT_TRUE(Has(problems, c.problem)) << c.name << "\n  got: " << (problems.empty() ? "nothing" : problems[0]);
    }
}

TEST(ContentLimits, TheDeckBuilderStaysBoundedWhateverItIsGiven) {
    using engine::MeshFactory;
    // 10 units at 2 samples each make 20 stretches, and closing the last one takes a 21st section.
    // Two is the least a strip can have, which is also the answer for zero, infinite and NaN
    // input.
    EXPECT_EQ(MeshFactory::DeckSections(10.0f, 2.0f), 21);
    EXPECT_EQ(MeshFactory::DeckSections(0.0f, 2.0f), 2);
    EXPECT_EQ(MeshFactory::DeckSections(1e6f, 2.0f), MeshFactory::kMaxDeckSections);
    EXPECT_EQ(MeshFactory::DeckSections(3e9f, 3e9f), MeshFactory::kMaxDeckSections) << "no int overflow";
    EXPECT_EQ(MeshFactory::DeckSections(std::numeric_limits<float>::infinity(), 2.0f), 2);
    EXPECT_EQ(MeshFactory::DeckSections(std::nanf(""), 2.0f), 2);
    EXPECT_EQ(MeshFactory::DeckSections(10.0f, std::nanf("")), 2);

    // A spline a million units long, set up in code where no content check sees it.
    std::vector<std::string> errors;
    // The earlier sink is kept so that it can be put back.
    auto sink = engine::Log::SetSink([&](engine::LogLevel l, std::string_view t) {
        if (l == engine::LogLevel::Error) errors.emplace_back(t);
    });
    engine::World world;
    // Inside the load batch the spline gets its points before the deck is built from them.
    world.BeginLoad();
    engine::Object& segment = world.CreateObject("Segment");
    segment.AddComponent<engine::Spline>().SetLocalPoints({{0, 0, 0}, {0, 1e6f, 10}});
    engine::Object& piece = world.CreateObject("Deck", &segment);
    auto& renderer = piece.AddComponent<engine::MeshRenderer>();
    piece.AddComponent<game::PathDeck>();
    world.EndLoad();
    // Restored before the first ASSERT, which leaves the test on failure and would otherwise keep
    // a sink that refers to the destroyed errors list.
    engine::Log::SetSink(std::move(sink));
    ASSERT_TRUE(renderer.mesh);
    // Eight vertices for each section and eight more: with the 2048 sections named in the message,
    // at most 16392.
    EXPECT_LE(renderer.mesh->positions.size(), std::size_t(8 * MeshFactory::kMaxDeckSections + 8));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("more than a deck mesh has (2048); built with fewer"), std::string::npos) << errors[0];
}

// Scenery beside the path: the layout keeps clear of everything the level draws and of other
// props, is the same for the same seed; on the real content each world gets its own props,
// standing in the water, out of the path's and the camera's way, and made of nothing the
// simulation meets; bad sets are refused with the field at fault.
#include "game/level/EnvironmentScenery.h"

#include "RealLevel.h"

#include "engine/EngineTypes.h"
#include "engine/content/ContentLibrary.h"
#include "engine/render/MergedBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/spline/Spline.h"
#include "game/GameTypes.h"
#include "game/core/LevelConfig.h"
#include "game/level/SceneryLayout.h"
#include "game/level/WaterController.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using game::SceneryLayout;
using engine::Vec2;

// A winding path along +z, a unit between samples.
std::vector<SceneryLayout::PathPoint> Winding(int length) {
    // Gives length + 1 points, both ends included. The direction is the derivative of the curve,
    // brought to length 1: x = 3 sin(0.1 z) changes by 0.3 cos(0.1 z) per unit of z, so at z = 0
    // it is (0.3, 1) normalized, about (0.29, 0.96).
    std::vector<SceneryLayout::PathPoint> path;
    for (int i = 0; i <= length; ++i) {
        const float z = float(i);
        const Vec2 at(3.0f * std::sin(z * 0.1f), z);
        const Vec2 dir = glm::normalize(Vec2(0.3f * std::cos(z * 0.1f), 1.0f));
        path.push_back({at, dir});
    }
    return path;
}

// The path's deck: a 2-unit-wide box around each sample.
std::vector<SceneryLayout::Rect> DeckOf(const std::vector<SceneryLayout::PathPoint>& path) {
    // The boxes are aligned to the axes. Samples lie one unit apart in z and at most about 0.3 in
    // x, so neighbouring boxes overlap and the deck has no gaps.
    std::vector<SceneryLayout::Rect> out;
    for (const auto& p : path) out.push_back({p.position - Vec2(1.0f), p.position + Vec2(1.0f)});
    return out;
}

float DistanceToRect(Vec2 p, const SceneryLayout::Rect& r) {
    // On each axis at most one of the two differences is positive, and inside the rectangle
    // neither is, which gives 0. For the rectangle (5, 40) to (12, 50), the point (2, 36) gives
    // (3, 4) and a distance of 5.
    const Vec2 d = glm::max(glm::max(r.min - p, p - r.max), Vec2(0.0f));
    return glm::length(d);
}

// The fields run weight, radius, nearest and farthest distance from the path, smallest and largest
// scale. The distance bands of the first two kinds overlap between 8 and 10, so they also compete
// for room.
const std::vector<SceneryLayout::Kind> kKinds = {
    {2.0f, 3.0f, 8.0f, 18.0f, 0.8f, 1.1f},  // big islands, far
    {1.0f, 1.0f, 4.0f, 10.0f, 0.5f, 1.5f},  // rocks, near
    {0.0f, 1.0f, 4.0f, 10.0f, 1.0f, 1.0f},  // weight 0: never drawn
};

}  // namespace

TEST(SceneryLayout, PropsKeepClearOfTheLevelAndOfEachOtherWithinTheirRanges) {
    const auto path = Winding(120);
    auto keepOut = DeckOf(path);
    // Without this box the test would pass for a layout that keeps clear of the path alone and
    // ignores other keep-out rectangles.
    keepOut.push_back({Vec2(5, 40), Vec2(12, 50)});  // something beside the path (an obstacle's arm)
    // Spacing 5, density 0.8, clearance 2 and at most 100 props. A path of 120 units gives 120 / 5
    // = 24 rows with two sides each, so more than 20 props still allows for places left empty or
    // refused.
    const SceneryLayout::Settings settings{5.0f, 0.8f, 2.0f, 100};
    const auto placed = SceneryLayout::Place(path, keepOut, kKinds, settings, 42);
    ASSERT_GT(placed.size(), 20u) << "both sides of most of 24 rows";
    std::set<int> kinds;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const auto& p = placed[i];
        SCOPED_TRACE("prop " + std::to_string(i));
        const SceneryLayout::Kind& kind = kKinds[std::size_t(p.kind)];
        kinds.insert(p.kind);
        // The room a prop takes grows with its scale: the big island at scale 1.1 needs 3 * 1.1 =
        // 3.3 units.
        const float radius = kind.radius * p.scale;
        EXPECT_GE(p.scale, kind.minScale);
        EXPECT_LE(p.scale, kind.maxScale);
        // One cell of slack is granted here and two between a pair of props below, so the layout
        // may be off by up to a cell for each prop and still pass.
        for (const auto& r : keepOut) ASSERT_GE(DistanceToRect(p.position, r), settings.clearance + radius - SceneryLayout::kCell);
        float nearest = 1e9f;
        for (const auto& s : path) nearest = std::min(nearest, glm::length(p.position - s.position));
        // Measured to the nearest path sample, with half a row of slack: for the big islands the
        // limit is 18 + 2.5 = 20.5 units.
        EXPECT_LE(nearest, kind.maxDistance + 0.5f * settings.spacing) << "beside the path, not lost at sea";
        // Looks only at earlier props, so each pair is compared once and no prop with itself.
        for (std::size_t j = 0; j < i; ++j) {
            const auto& q = placed[j];
            const float both = radius + kKinds[std::size_t(q.kind)].radius * q.scale;
            ASSERT_GE(glm::length(p.position - q.position), both - 2.0f * SceneryLayout::kCell) << "overlaps prop " << j;
        }
    }
    EXPECT_EQ(kinds, (std::set<int>{0, 1})) << "both kinds with a weight, never the one without";
}

TEST(SceneryLayout, TheSameSeedGivesTheSameLayoutAndLimitsHold) {
    const auto path = Winding(80);
    const auto keepOut = DeckOf(path);
    const SceneryLayout::Settings settings{4.0f, 0.7f, 2.0f, 60};
    // Flattens each placement into five floats, so that whole layouts can be compared exactly,
    // order included. No tolerance is wanted, because the same seed has to repeat the same
    // numbers.
    auto key = [](const std::vector<SceneryLayout::Placement>& v) {
        std::vector<float> out;
        for (const auto& p : v) out.insert(out.end(), {float(p.kind), p.position.x, p.position.y, p.yawDegrees, p.scale});
        return out;
    };
    const auto a = SceneryLayout::Place(path, keepOut, kKinds, settings, 7);
    EXPECT_EQ(key(a), key(SceneryLayout::Place(path, keepOut, kKinds, settings, 7)));
    EXPECT_NE(key(a), key(SceneryLayout::Place(path, keepOut, kKinds, settings, 8)));

    SceneryLayout::Settings few = settings;
    // The cap changes alone, with the seed kept at 7, so a difference could only come from the
    // cap.
    few.maxProps = 5;
    const auto capped = SceneryLayout::Place(path, keepOut, kKinds, few, 7);
    ASSERT_EQ(capped.size(), 5u);
    const std::vector<float> all = key(a);
    // Five props of five floats each make the first 25 values. The cap must therefore just end the
    // walk early and not alter the random draws before it.
    EXPECT_EQ(key(capped), std::vector<float>(all.begin(), all.begin() + 25)) << "the first five of the same walk";

    SceneryLayout::Settings none = settings;
    // Zero density is a valid setting that yields an empty layout, like the empty path and the
    // missing weights below.
    none.density = 0.0f;
    EXPECT_TRUE(SceneryLayout::Place(path, keepOut, kKinds, none, 7).empty());
    EXPECT_TRUE(SceneryLayout::Place({}, keepOut, kKinds, settings, 7).empty()) << "no path";
    EXPECT_TRUE(SceneryLayout::Place(path, keepOut, {{0.0f, 1.0f, 4.0f, 8.0f, 1.0f, 1.0f}}, settings, 7).empty())
        << "no kind with a weight";
    // A keep-out covering the whole band leaves no room.
    EXPECT_TRUE(SceneryLayout::Place(path, {{Vec2(-100, -100), Vec2(100, 200)}}, kKinds, settings, 7).empty());
}

namespace {

using LevelRun = testsupport::RealLevel;

// Keeps the order of the props, so comparing two results also compares the order in which they
// were placed. The handles are dereferenced unchecked, so the props must still be alive.
std::vector<engine::Vec3> PositionsOf(const game::EnvironmentScenery& scenery) {
    std::vector<engine::Vec3> out;
    for (const engine::ObjectHandle& p : scenery.props()) out.push_back(p.Get()->transform().position());
    return out;
}

}  // namespace

TEST(EnvironmentScenery, EachWorldStandsItsOwnPropsInTheWaterOutOfThePathsWay) {
    // The three saved levels are picked to land in three different environments.
    struct Case {
        int saved;
        game::Environment env;
        std::set<std::string> props;  // the template roots of the world's set
    };
    const Case cases[] = {
        {3, game::Environment::punchIslands, {"PalmIsland", "SeaRocks", "Islet"}},
        {13, game::Environment::desertOfPower, {"Dunes", "CactusMound", "RedRocks", "Mesa"}},
        {23, game::Environment::forsetOfMight, {"PineIslet", "TallPine", "Boulders"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("saved level " + std::to_string(c.saved));
        LevelRun run(c.saved);
        auto* scenery = run.world().FindFirst<game::EnvironmentScenery>();
        auto* level = run.world().FindFirst<game::LevelConfig>();
        // Stops the case before the pointers are used below; a null water would otherwise be
        // dereferenced for its height.
        ASSERT_TRUE(scenery && level && scenery->water);
        EXPECT_EQ(scenery->environment(), c.env);
        // The limits come from the loaded set and not from numbers in the test, so clearance and
        // the cap can be tuned in the content without touching these checks.
        const game::EnvironmentScenery::Set* set = scenery->sets.Find(c.env);
        ASSERT_TRUE(set);
        ASSERT_GE(scenery->props().size(), 12u) << "a row of props on both sides";
        EXPECT_LE(scenery->props().size(), std::size_t(set->maxProps));

        std::vector<engine::Vec3> path;
        // Takes the splines from anywhere below the level and samples each at 201 points, from 0
        // to 1 inclusive. The first point collected then serves as the start of the path.
        for (engine::Spline* s : level->object().GetComponentsInChildren<engine::Spline>(true))
            for (int i = 0; i <= 200; ++i) path.push_back(s->EvaluatePosition(i / 200.0));
        const engine::Vec3 start = path.front();
        const float waterY = scenery->water->transform().position().y;
        std::set<std::string> kinds;
        for (const engine::ObjectHandle& handle : scenery->props()) {
            const engine::Object* prop = handle.Get();
            ASSERT_TRUE(prop);
            SCOPED_TRACE(prop->name());
            kinds.insert(prop->name());
            EXPECT_FLOAT_EQ(prop->transform().position().y, waterY) << "standing on the water";
            // Distances are taken in the ground plane, x and z, because the props stand at water
            // height and the path may run above it.
            const engine::Vec2 at(prop->transform().position().x, prop->transform().position().z);
            float nearest = 1e9f;
            for (const engine::Vec3& p : path) nearest = std::min(nearest, glm::length(at - engine::Vec2(p.x, p.z)));
            // Measured to points on the spline, not to the edge of what is drawn, so a unit is
            // asked for on top of the clearance.
            EXPECT_GT(nearest, set->clearance + 1.0f) << "clear of the path";
            // The point lies 8 units behind the start along z; a prop there could pass the path
            // check and still block the opening view.
            EXPECT_GT(glm::length(at - engine::Vec2(start.x, start.z - 8.0f)), set->clearance + 2.0f)
                << "not where the camera stands at the start";
            // Scenery only: renderers on plain objects (the prop drawn as one merged body),
            // nothing that collides, moves or updates.
            std::vector<const engine::Object*> stack{prop};
            // Visits the prop and all its descendants with a stack instead of recursion, so a
            // collider hidden deep in a template is found too.
            while (!stack.empty()) {
                const engine::Object* o = stack.back();
                stack.pop_back();
                // A MergedBody is accepted on the prop's root alone; on a child it fails like a
                // component of another type.
                for (const auto& comp : o->components())
                    EXPECT_TRUE(dynamic_cast<const engine::MeshRenderer*>(comp.get()) ||
                                (o == prop && dynamic_cast<const engine::MergedBody*>(comp.get())))
                        << o->name() << " holds more than a renderer";
                for (const engine::Object* child : o->children()) stack.push_back(child);
            }
        }
        for (const std::string& k : kinds) EXPECT_TRUE(c.props.count(k)) << k << " is not one of this world's props";
        // For the worlds with three templates this asks for all of them; the desert has four and
        // may miss one.
        EXPECT_GE(kinds.size(), 3u) << "a mix of the world's props";

        // The same level gets the same scenery again.
        const std::vector<engine::Vec3> first = PositionsOf(*scenery);
        // A second, separate run of the same saved level. The positions of the first were copied
        // out beforehand and are compared exactly, so the scenery may not depend on anything that
        // varies between runs.
        LevelRun again(c.saved);
        auto* second = again.world().FindFirst<game::EnvironmentScenery>();
        ASSERT_TRUE(second);
        EXPECT_EQ(PositionsOf(*second), first);
    }
}

namespace {

class SceneryContent : public ::testing::Test {
protected:
    void SetUp() override {
        // Both sets are needed to read the files: MeshRenderer in the rock template belongs to the
        // engine, EnvironmentScenery to the game.
        engine::RegisterEngineTypes(engine::TypeRegistry::Global());
        game::RegisterGameTypes(engine::TypeRegistry::Global());
        // Opening an output stream does not create missing directories, so this has to come before
        // the rock is written.
        std::filesystem::create_directories(dir.path() / "templates");
        // The prop refers to this template, so it must exist and be valid, or each Load would
        // report a problem besides the one under test.
        std::ofstream(dir.path() / "templates" / "rock.json")
            << R"({"name": "Rock", "components": [{"type": "MeshRenderer", "mesh": "sphere"}]})";
    }
    // Loads a template whose root carries EnvironmentScenery with one desert set whose
    // fields are `set` and one prop whose fields are `prop`; returns the problems.
    std::vector<std::string> Load(const std::string& set, const std::string& prop) {
        // The arguments are pasted in unchanged: `set` stands before "props" and must be empty or
        // end with a comma, while `prop` follows the template's name and must be empty or start
        // with one.
        std::ofstream(dir.path() / "scenery.json")
            << R"({"name": "Scenery", "components": [{"type": "EnvironmentScenery", "sets": [{"key": "desertOfPower", "value": {)"
            << set << R"("props": [{"prop": "templates/rock")" << prop << "}]}}]}]}";
        // Created anew on each call, after the file was rewritten, so neither a template already
        // read nor the errors of an earlier case carry over.
        engine::ContentLibrary library{dir.path()};
        // The template itself is not used; asking for it makes the library read and validate the
        // file.
        library.Template("scenery");
        return library.errors();
    }
    testsupport::TempDir dir;
};

}  // namespace

TEST_F(SceneryContent, ValidationNamesTheFieldOfABadSetOrProp) {
    // The accepted case sits on the limits: density 1, clearance 0, weight 0 and a distance range
    // of [0, 0] are all still valid.
    EXPECT_EQ(Load(R"("spacing": 4, "density": 1, "clearance": 0, "maxProps": 10, )",
                   R"(, "weight": 0, "radius": 2, "distance": [0, 0], "scale": [1, 1])"),
              std::vector<std::string>{});
    // The start shared by the messages: file, object, then the path of the field, in which the
    // map's key desertOfPower appears as a step of its own.
    const std::string at = "scenery.json: Scenery: EnvironmentScenery.sets.desertOfPower.";
    struct Case {
        const char* set;
        const char* prop;
        std::string error;
    };
    // Each case breaks one field and leaves the others out, so the defaults have to be valid for
    // exactly one error to remain.
    const Case cases[] = {
        {R"("spacing": 0, )", "", at + "spacing: must be above 0, got 0.000000"},
        {R"("density": 1.5, )", "", at + "density: must lie within 0..1, got 1.500000"},
        {R"("maxProps": -1, )", "", at + "maxProps: must lie within 0..400, got -1"},
        {"", R"(, "weight": -1)", at + "props[0].weight: must be 0 or more, got -1.000000"},
        {"", R"(, "radius": 0)", at + "props[0].radius: must lie above 0 and at most 200.000000, got 0.000000"},
        {"", R"(, "distance": [9, 4])",
         at + "props[0].distance: must be [nearest, farthest] with 0 <= nearest <= farthest <= 200.000000, got "
              "[9.000000, 4.000000]"},
        {"", R"(, "scale": [0, 1])",
         at + "props[0].scale: must be [smallest, largest] with 0 < smallest <= largest <= 100, got [0.000000, "
              "1.000000]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // Compares the whole list, so a second message caused by the same fault would fail the
        // case as well.
        EXPECT_EQ(Load(c.set, c.prop), std::vector<std::string>{c.error});
    }
}

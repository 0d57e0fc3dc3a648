// The path network: grid cells, the world's PathNetwork as a PathManager opens it, PathPiece and NodeArrow.
#include "game/track/GridCell.h"
#include "game/track/NodeArrow.h"
#include "game/track/PathManager.h"
#include "game/track/PathNetwork.h"
#include "game/track/PathPiece.h"

#include "engine/EngineTypes.h"
#include "engine/anim/TweenSystem.h"
#include "engine/content/ContentLibrary.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/spline/Spline.h"
#include "game/GameTypes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using engine::Vec3;
using engine::Vec3i;
using game::NodeArrow;
using game::PathManager;
using game::PathPiece;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A network built like a scene load: the manager, then pieces (world-space points, the
// piece objects at the origin) and arrows, all woken together; the first frame registers
// the pieces and sets the arrows.
struct Network {
    // Must stay above `manager`, whose initializer asks this world for its service; members are
    // initialised in the order they are declared.
    engine::World world;
    PathManager* root = nullptr;
    game::PathNetwork* manager = &world.Service<game::PathNetwork>();

    Network() {
        // The load batch stays open until Start(), so Piece() and Arrow() can still fill in fields
        // after adding a component, before it wakes.
        world.BeginLoad();
        root = &world.CreateObject("Network").AddComponent<PathManager>();
    }
    // Call before Start(). The object stays at the origin, so the local points given to the spline
    // are world positions too.
    PathPiece& Piece(const std::string& name, std::vector<Vec3> points) {
        engine::Object& o = world.CreateObject(name, &root->object());
        auto& spline = o.AddComponent<engine::Spline>();
        spline.SetLocalPoints(std::move(points));
        auto& piece = o.AddComponent<PathPiece>();
        piece.spline = &spline;
        return piece;
    }
    // `start` is an index into `pieces`, whose order is also the order in which the arrow cycles.
    // `timeToChange` is in seconds.
    NodeArrow& Arrow(Vec3 at, std::vector<PathPiece*> pieces, int start, float timeToChange = 2.0f) {
        engine::Object& o = world.CreateObject("Arrow", &root->object());
        o.transform().SetPosition(at);
        auto& arrow = o.AddComponent<NodeArrow>();
        for (PathPiece* p : pieces) arrow.pathList.emplace_back(p);
        arrow.startingPathIndex = start;
        arrow.timeToChange = timeToChange;
        return arrow;
    }
    // Call once, after all pieces and arrows are added. A test that reads cells or arrow state
    // before this sees nothing registered.
    void Start() {
        world.EndLoad();
        engine::RunFrame(world, kDt);
    }
};

// Keeps order and duplicates, so an expectation can check both.
std::vector<std::string> Names(const std::vector<PathPiece*>& pieces) {
    std::vector<std::string> out;
    for (PathPiece* p : pieces) out.push_back(p->object().name());
    return out;
}

}  // namespace

// A half goes to the even neighbour: 0.5 gives 0 but 1.5 gives 2, and 2.5 gives 2 while -1.5 gives
// -2. Rounding halves away from zero would fail on 0.5 and 2.5.
TEST(GridCell, RoundsToTheNearestWholeUnitWithHalvesToEven) {
    EXPECT_EQ(game::GridCell({0.5f, 0, 1.5f}), Vec3i(0, 0, 2));
    EXPECT_EQ(game::GridCell({2.5f, -0.5f, -1.5f}), Vec3i(2, 0, -2));
    EXPECT_EQ(game::GridCell({0.49f, 0.51f, -2.51f}), Vec3i(0, 1, -3));
    // 3e9 lies beyond the int range, so it is held at the largest int, -3e9 at the smallest, and
    // NaN gives 0. The smallest int is written as a subtraction because 2147483648 doesn't fit an
    // int.
    EXPECT_EQ(game::GridCell({3e9f, -3e9f, NAN}), Vec3i(2147483647, -2147483647 - 1, 0)) << "every position has a cell";
}

TEST(PathNetwork, PiecesMeasureThemselvesAndRegisterByTheCellsOfTheirEnds) {
    Network net;
    // The first point (0.5, 0, 1.5) falls in cell (0, 0, 2) and the last (4.2, 0, 4.9) in (4, 0,
    // 5). The middle point plays no part in the lookup.
    PathPiece& a = net.Piece("A", {{0.5f, 0, 1.5f}, {2, 0, 3}, {4.2f, 0, 4.9f}});
    // Its last point (3.6, 0, 5.1) also rounds to (4, 0, 5), so B meets A in that cell although
    // the two ends don't touch.
    PathPiece& b = net.Piece("B", {{8, 0, 8}, {6, 0, 6}, {3.6f, 0, 5.1f}});
    // Both ends round to (10, 0, 0).
    net.Piece("Loop", {{10, 0, 0}, {12, 0, 2}, {10.2f, 0, 0.3f}});
    net.Start();

    EXPECT_EQ(a.start, Vec3i(0, 0, 2));
    EXPECT_EQ(a.end, Vec3i(4, 0, 5));
    EXPECT_NEAR(a.length, a.spline->Length(), 1e-4);
    // The mid point is the spline at parameter 0.5, so it can be compared exactly with the same
    // evaluation.
    EXPECT_EQ(a.midPoint, a.spline->EvaluatePosition(0.5));
    // One entry for each piece: the loop counts once here although its cell lists it twice.
    EXPECT_EQ(net.manager->pathList.size(), 3u);

    EXPECT_EQ(Names(net.manager->PiecesAt({4, 0, 5})), (std::vector<std::string>{"A", "B"})) << "in registration order";
    EXPECT_EQ(Names(net.manager->PiecesAt({0, 0, 2})), std::vector<std::string>{"A"});
    EXPECT_EQ(Names(net.manager->PiecesAt({10, 0, 0})), (std::vector<std::string>{"Loop", "Loop"}))
        << "a piece with both ends in one cell is listed there twice";
    EXPECT_TRUE(net.manager->PiecesAt({1, 1, 1}).empty());
    (void)b;
}

TEST(PathNetwork, TheNearestPieceIsTheClosestSplineAndTheFirstOnATie) {
    {
        // A network with no pieces has no nearest one, so callers get null and must check for it.
        Network empty;
        empty.Start();
        EXPECT_EQ(empty.manager->NearestPathPiece({0, 0, 0}), nullptr);
    }
    Network net;
    PathPiece& left = net.Piece("Left", {{-2, 0, -5}, {-2, 0, 5}});
    PathPiece& right = net.Piece("Right", {{2, 0, -5}, {2, 0, 5}});
    net.Start();
    EXPECT_EQ(net.manager->NearestPathPiece({0, 0, 1}), &left) << "equal distances: the earlier registered piece";
    // A step of 0.1 to the right breaks the tie: 1.9 to Right against 2.1 to Left.
    EXPECT_EQ(net.manager->NearestPathPiece({0.1f, 0, 1}), &right);
    // Height counts as well, but Left stays closer: about 5.8 against 9.5.
    EXPECT_EQ(net.manager->NearestPathPiece({-7, 3, 0}), &left);
}

TEST(NodeArrow, CyclesFromItsStartingPieceAndTellsTheManager) {
    Network net;
    PathPiece& p0 = net.Piece("P0", {{0, 0, 0}, {4, 0, 0}});
    PathPiece& p1 = net.Piece("P1", {{0, 0, 0}, {0, 0, 4}});
    PathPiece& p2 = net.Piece("P2", {{0, 0, 0}, {-4, 0, 0}});
    // The arrow stands a little off the origin, yet it rounds to cell (0, 0, 0), the key under
    // which the manager keeps its direction.
    NodeArrow& arrow = net.Arrow({0.4f, 0.2f, -0.3f}, {&p0, &p1, &p2}, 1, 0.5f);
    net.Start();
    EXPECT_EQ(arrow.pos, Vec3i(0, 0, 0));

    std::vector<int> order = {arrow.pathIndex};
    // Only a changed index is noted. With three pieces, neighbours in the cycle always differ, so
    // each change shows: 1 to 2, then round to 0, then 1 again.
    for (int i = 0; i < 3 * 30; ++i) {  // 1.5 s: a change every 0.5 s
        engine::RunFrame(net.world, kDt);
        if (order.back() != arrow.pathIndex) order.push_back(arrow.pathIndex);
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(arrow.currentPath.Get(), &p1);
    // Asserted first because the next line dereferences the result. The manager's entry must
    // follow the arrow's own currentPath, not stay at the starting piece.
    ASSERT_NE(net.manager->arrowDirection.Find({0, 0, 0}), nullptr);
    EXPECT_EQ(net.manager->arrowDirection.Find({0, 0, 0})->Get(), &p1);
}

TEST(NodeArrow, ALongFrameChangesOnceAndCarriesTheRemainder) {
    Network net;
    PathPiece& p0 = net.Piece("P0", {{0, 0, 0}, {4, 0, 0}});
    PathPiece& p1 = net.Piece("P1", {{0, 0, 0}, {0, 0, 4}});
    NodeArrow& arrow = net.Arrow({0, 0, 0}, {&p0, &p1}, 0, 2.0f);
    net.Start();
    // Start() has already run a frame, so the timer is put back to 0 to make the sums below exact.
    arrow.timer = 0;
    arrow.Tick(4.5f);  // two periods and a quarter in one frame
    EXPECT_EQ(arrow.pathIndex, 1) << "at most one change per frame";
    // One period is taken off and the rest kept: 4.5 - 2 = 2.5. The next tick makes 2.51, which
    // passes 2 again and leaves 0.51; the last makes 0.52 and changes nothing.
    EXPECT_FLOAT_EQ(arrow.timer, 2.5f);
    arrow.Tick(0.01f);
    EXPECT_EQ(arrow.pathIndex, 0) << "the carried-over timer still reaches the period";
    EXPECT_NEAR(arrow.timer, 0.51f, 1e-5f);
    arrow.Tick(0.01f);
    EXPECT_EQ(arrow.pathIndex, 0);
}

TEST(NodeArrow, TurnsTowardTheMidPointOfEachPieceItPointsTo) {
    Network net;
    // The bend puts the mid point off the straight line between the ends, so an arrow aimed at the
    // far end would fail the angle check.
    PathPiece& east = net.Piece("East", {{0, 0, 0}, {2, 0, 1}, {4, 0, 0}});
    NodeArrow& arrow = net.Arrow({0, 0, 0}, {&east}, 0, 1.0f);
    // The turn must be shorter than the one-second period, or a new turn would begin before the
    // last one ended.
    arrow.animationDuration = 0.5f;
    net.Start();
    // 40 frames are about 0.67 s: past the 0.5 s turn and before the first change at 1 s.
    for (int i = 0; i < 40; ++i) engine::RunFrame(net.world, kDt);
    const Vec3 toward = glm::normalize(east.midPoint - Vec3(0, 0, 0));
    EXPECT_LT(engine::math::Angle(arrow.transform().forward(), toward), 0.01f);
    EXPECT_LT(std::fabs(arrow.transform().up().y - 1.0f), 1e-3f) << "world up stays up for a flat piece";
    // A single piece: the same turn starts again at every change and ends where it was.
    for (int i = 0; i < 60; ++i) engine::RunFrame(net.world, kDt);
    // By now about 1.7 s have passed, so the change at 1 s and the turn after it are both over.
    // With one piece the next index wraps to 0.
    EXPECT_EQ(arrow.pathIndex, 0);
    EXPECT_LT(engine::math::Angle(arrow.transform().forward(), toward), 0.01f);
}

TEST(PathPiece, FourQuarterTurnsBringAPieceBackWhereItWas) {
    engine::World world;
    engine::Object& o = world.CreateObject("Piece");
    o.transform().SetPositionAndRotation({1, 0, 2}, engine::math::Euler(0, 30, 0));
    auto& piece = o.AddComponent<PathPiece>();
    piece.Turn90();
    // The step goes along the heading the piece had before the turn, 30 degrees, and not along the
    // new one of 120.
    const Vec3 oneUnit = engine::math::Euler(0, 30, 0) * Vec3(0, 0, 1);
    EXPECT_LT(glm::length(o.transform().position() - (Vec3(1, 0, 2) + oneUnit)), 1e-5f);
    EXPECT_NEAR(o.transform().eulerAngles().y, 120.0f, 1e-3f);
    // The remaining steps go along headings 120, 210 and 300, which closes a square with sides of
    // one unit.
    for (int i = 0; i < 3; ++i) piece.Turn90();
    EXPECT_LT(glm::length(o.transform().position() - Vec3(1, 0, 2)), 1e-5f);
    EXPECT_LT(engine::math::Angle(o.transform().rotation(), engine::math::Euler(0, 30, 0)), 1e-3f);
}

TEST(NodeArrow, ContentMustGiveAPieceListAndAStartingIndexInsideIt) {
    // The component types must be registered before a library reads content that names them.
    engine::RegisterEngineTypes(engine::TypeRegistry::Global());
    game::RegisterGameTypes(engine::TypeRegistry::Global());
    testsupport::TempDir dir;
    // `arrowFields` is pasted right after the type, so it must be empty or begin with a comma.
    auto load = [&](const std::string& arrowFields) {
        std::ofstream(dir.path() / "net.json") << R"({"name": "Net", "children": [
            {"name": "P0", "components": [{"type": "Spline", "points": [[0, 0, 0], [4, 0, 0]]}, {"type": "PathPiece", "spline": "."}]},
            {"name": "P1", "components": [{"type": "Spline", "points": [[0, 0, 0], [0, 0, 4]]}, {"type": "PathPiece", "spline": "."}]},
            {"name": "Arrow", "components": [{"type": "NodeArrow")"
                                               << arrowFields << "}]}]}";
        // A new library for each call, so a template read from the previous net.json can't be
        // returned again. The errors are returned by value because the library ends here.
        engine::ContentLibrary library{dir.path()};
        library.Template("net");
        return library.errors();
    };
    // Index 1 is the last valid one for two pieces; the case with index 2 below is the first one
    // outside.
    EXPECT_TRUE(load(R"(, "pathList": ["../P0", "../P1"], "startingPathIndex": 1)").empty());
    EXPECT_EQ(load(""), std::vector<std::string>{"net.json: Net/Arrow: NodeArrow.pathList: must list at least one path piece"});
    EXPECT_EQ(load(R"(, "pathList": ["../P0", "../P1"], "startingPathIndex": 2)"),
              std::vector<std::string>{"net.json: Net/Arrow: NodeArrow.startingPathIndex: must be an index into "
                                       "pathList (0..1), got 2"});
    // The list is given and the starting index left out, so the period is the one thing reported.
    EXPECT_EQ(load(R"(, "pathList": ["../P0"], "timeToChange": 0)"),
              std::vector<std::string>{"net.json: Net/Arrow: NodeArrow.timeToChange: must be greater than 0 (seconds "
                                       "between changes), got 0.000000"});
}

// The world's segment registry as a level's SplinesManager opens and closes it.
#include "game/track/SegmentRegistry.h"

#include "engine/runtime/FrameLoop.h"
#include "engine/spline/Spline.h"
#include "game/track/PathSegment.h"
#include "game/track/SplinesManager.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game::PathSegment;
using game::SegmentRegistry;
using game::SplinesManager;

namespace {

// Path
//   A            segment
//     A1         segment (a segment below a segment still counts, after its parent)
//   B            segment, inactive: not collected
//   Props
//     C          segment
struct Registry {
    testsupport::TestSession reg;
    SegmentRegistry* manager = nullptr;
    SplinesManager* owner = nullptr;

    // Components and objects are created between BeginLoad and EndLoad, so the manager may be
    // added before the segments it collects exist. The last test adds a SplinesManager outside
    // such a pair, and there it takes the registry over at once, with no segments.
    Registry() {
        engine::World& w = reg.world;
        manager = &w.Service<SegmentRegistry>();
        w.BeginLoad();
        engine::Object& path = w.CreateObject("Path");
        owner = &path.AddComponent<SplinesManager>();
        engine::Object& a = Segment("A", &path);
        Segment("A1", &a);
        // Switched off before EndLoad, so B is already inactive when the segments are collected.
        Segment("B", &path).SetActive(false);
        // Props carries no PathSegment itself, yet the search goes on below it and finds C.
        Segment("C", &w.CreateObject("Props", &path));
        w.EndLoad();
    }
    engine::Object& Segment(const std::string& name, engine::Object* parent) {
        engine::Object& o = reg.world.CreateObject(name, parent);
        o.AddComponent<engine::Spline>().SetLocalPoints({{0, 0, 0}, {0, 0, 5}});
        o.AddComponent<PathSegment>();
        return o;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (auto& s : manager->pathSegments()) out.push_back(s->object().name());
        return out;
    }
};

}  // namespace

TEST(SegmentRegistry, CollectsActiveSegmentsInHierarchyOrderWhenItsLevelOpensIt) {
    Registry r;
    EXPECT_EQ(r.Names(), (std::vector<std::string>{"A", "A1", "C"}));
    EXPECT_TRUE(r.manager->isOpen());
    // B takes up no index, so A is 0, A1 is 1 and C is 2.
    EXPECT_EQ(r.manager->GetSplineByIndex(1), r.manager->pathSegments()[1]->GetSpline());
    EXPECT_EQ(r.manager->GetLastSpline()->object().name(), "C");
}

TEST(SegmentRegistry, PastTheLastSegmentThereIsNoSplineAndIndexOperationsDoNothing) {
    Registry r;
    // Three segments give the valid indices 0 to 2, which makes 3 the first one past the end.
    EXPECT_EQ(r.manager->GetSplineByIndex(3), nullptr);
    EXPECT_EQ(r.manager->GetSplineByIndex(-1), nullptr);
    r.manager->ScaleShatterByIndex(3);
    r.manager->ScaleShatterByIndex(-1);
    r.manager->ResetShatterByIndex(7);
    EXPECT_FALSE(r.manager->IsPathCollapsedByIndex(3));
    // Full hp everywhere shows that a bad index is dropped, not clamped to the first or last
    // segment.
    for (auto& s : r.manager->pathSegments()) EXPECT_EQ(s->hp, 3);
}

TEST(SegmentRegistry, IndexOperationsReachTheirSegment) {
    Registry r;
    // The segments took their hp of 3 at load, so this change reaches a segment through a reset
    // and leaves the others as they are.
    r.reg.asset().pathSegmentHp = 1;  // read again by the reset below
    r.manager->ScaleShatterByIndex(1);
    EXPECT_EQ(r.manager->pathSegments()[0]->hp, 3);
    EXPECT_EQ(r.manager->pathSegments()[1]->hp, 2);
    // Segment 2 goes from 3 to 2 here, is reset to the new value 1, and collapses with the one
    // further scale below.
    r.manager->ScaleShatterByIndex(2);
    r.manager->ResetShatterByIndex(2);
    EXPECT_EQ(r.manager->pathSegments()[2]->hp, 1);
    r.manager->ScaleShatterByIndex(2);
    EXPECT_TRUE(r.manager->IsPathCollapsedByIndex(2));
    EXPECT_FALSE(r.manager->IsPathCollapsedByIndex(1));
}

TEST(SegmentRegistry, TheMostRecentLevelHoldsItUntilItIsDestroyedAndAnOlderOneClosesNothing) {
    Registry r;
    engine::Object& other = r.reg.world.CreateObject("OtherPath");
    other.AddComponent<SplinesManager>();
    EXPECT_TRUE(r.manager->isOpen());
    EXPECT_TRUE(r.manager->pathSegments().empty()) << "the new level has no segments";
    EXPECT_EQ(r.manager->GetLastSpline(), nullptr);
    // The older manager is destroyed first on purpose: its teardown must notice that it no longer
    // holds the registry.
    r.reg.world.DestroyNow(r.owner->object());
    EXPECT_TRUE(r.manager->isOpen()) << "the older level's end leaves the newer one's registry";
    r.reg.world.DestroyNow(other);
    EXPECT_FALSE(r.manager->isOpen());
    EXPECT_EQ(r.manager->segmentCount(), 0);
}

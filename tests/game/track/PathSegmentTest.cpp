/*
 * Plays hits against path segments in a small world and checks how hit points turn into cracked
 * fragments and at last into a collapse. Apart from the test with three segments, the tests go
 * through SegmentRig, which builds a deck inside a load batch and runs one frame so that it is
 * fractured before the first hit. ScaleShatter is the hit: while hit points remain, it cracks the
 * next amountToShatter fragments in list order, and the last one also lets every fragment fall.
 * The collapse event is global, so each rig resets the shared counter, adds its handler and
 * removes it again when it ends.
 */
#include "game/track/PathSegment.h"

#include "engine/fracture/MeshFracture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Random.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/spline/Spline.h"
#include "game/core/GameEvents.h"
#include "game/track/SplinesManager.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

using game::PathSegment;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Kept outside the rig because the event handler is a plain function with no object to write to.
int collapses = 0;
void CountCollapse() { ++collapses; }

// A straight segment along z whose deck is made of boxes, each fractured into the given
// number of fragments; the design gives `hp` hit points. Counts OnPathSegmentCollapse.
struct SegmentRig {
    testsupport::TestSession reg;
    PathSegment* segment = nullptr;
    std::vector<engine::MeshFracture*> fractures;

    // The hit points go into the design before the segment exists, because the segment takes its
    // own hp from there.
    SegmentRig(int hp, const std::vector<int>& fragmentsPerPiece) {
        collapses = 0;
        game::GameEvents::OnPathSegmentCollapse.Add(&CountCollapse);
        reg.asset().pathSegmentHp = hp;
        engine::World& w = reg.world;
        w.BeginLoad();
        engine::Object& o = w.CreateObject("Segment");
        o.AddComponent<engine::Spline>().SetLocalPoints({{0, 0, 0}, {0, 0, 12}});
        segment = &o.AddComponent<PathSegment>();
        for (std::size_t i = 0; i < fragmentsPerPiece.size(); ++i) {
            engine::Object& deck = w.CreateObject("Deck" + std::to_string(i), &o);
            // Pieces are set 4 apart, the length of one box, so they lie end to end along the
            // spline.
            deck.transform().SetLocalPosition({0, -0.2f, 2.0f + 4.0f * float(i)});
            deck.AddComponent<engine::MeshRenderer>().SetMesh(engine::MeshFactory::Box({2, 0.4f, 4}));
            auto& f = deck.AddComponent<engine::MeshFracture>();
            f.fragmentCount = fragmentsPerPiece[i];
            // A fixed seed for each piece, counted from 1, cuts the deck the same way on every
            // run.
            f.seed = int(i) + 1;
            fractures.push_back(&f);
        }
        w.EndLoad();
        engine::RunFrame(w, kDt);  // the first frame fractures the deck
    }
    // Without this the handler would stay on the global event and count into later tests.
    ~SegmentRig() { game::GameEvents::OnPathSegmentCollapse.Remove(&CountCollapse); }

    void RunFor(float seconds) {
        // Runs whole frames until the time is reached, so it can overshoot by about one frame; 0
        // runs none.
        for (float t = 0; t < seconds; t += kDt) engine::RunFrame(reg.world, kDt);
    }
    PathSegment& operator*() { return *segment; }
    PathSegment* operator->() { return segment; }
    std::size_t count() const { return segment->fragments.size(); }
    // Gives null once the fragment has been removed. Cracked, Whole and Kinematic use the result
    // unchecked, so call them only while the fragment exists.
    engine::Object* Fragment(std::size_t i) { return segment->fragments[i].Get(); }
    // True only at the end of the crack, when x and z have shrunk by kCrackShrink and y is
    // untouched. In the middle of the tween a fragment is neither cracked nor whole.
    bool Cracked(std::size_t i) {
        engine::Vec3 s = Fragment(i)->transform().localScale();
        const float shrunk = 1.0f - PathSegment::kCrackShrink;
        return std::abs(s.x - shrunk) < 1e-5f && s.y == 1.0f && std::abs(s.z - shrunk) < 1e-5f;
    }
    bool Whole(std::size_t i) { return Fragment(i)->transform().localScale() == engine::Vec3(1.0f); }
    bool Kinematic(std::size_t i) { return Fragment(i)->GetComponent<engine::RigidBody>()->isKinematic; }
    // Indices of the fragments that are cracked right now.
    std::vector<std::size_t> CrackedOnes() {
        // Collected in ascending order, so the result can be compared directly with Range().
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < count(); ++i)
            if (Cracked(i)) out.push_back(i);
        return out;
    }
    // One hit, then long enough for its crack to finish.
    void Hit() {
        segment->ScaleShatter();
        // The two extra frames make up for the duration not being a whole number of frames;
        // Cracked needs the final scale.
        RunFor(PathSegment::kCrackDuration + 2 * kDt);
    }
};

// The numbers from `from` up to but not including `to`, empty when they are equal. `to` must not
// be smaller, as the unsigned difference would wrap.
std::vector<std::size_t> Range(std::size_t from, std::size_t to) {
    std::vector<std::size_t> v(to - from);
    std::iota(v.begin(), v.end(), from);
    return v;
}

}  // namespace

TEST(PathSegment, FirstFrameFracturesEveryPieceIntoKinematicFragmentsAndHidesTheIntactDeck) {
    SegmentRig s(3, {5, 7});
    EXPECT_EQ(s->hp, 3);
    ASSERT_EQ(s.count(), 12u);
    // 5 + 7 = 12 fragments over 3 hit points make 4 a hit. The batch is worked out over the whole
    // segment, not for each piece.
    EXPECT_EQ(s->amountToShatter, 4);
    // The fragments now stand where the intact deck was, so leaving its renderer on would draw the
    // deck twice.
    for (auto* f : s.fractures) EXPECT_FALSE(f->GetComponent<engine::MeshRenderer>()->enabled());
    for (std::size_t i = 0; i < s.count(); ++i) {
        ASSERT_NE(s.Fragment(i)->GetComponent<engine::BoxCollider>(), nullptr);
        ASSERT_NE(s.Fragment(i)->GetComponent<engine::RigidBody>(), nullptr);
        EXPECT_TRUE(s.Kinematic(i));
    }
    // Held still: a second later nothing has moved under gravity.
    engine::Vec3 before = s.Fragment(0)->transform().position();
    s.RunFor(1.0f);
    EXPECT_EQ(s.Fragment(0)->transform().position(), before);
}

TEST(PathSegment, TheShuffleSortsTheFragmentsOfAllPiecesByOneRandomDrawEach) {
    // Seeded before the rig is built, because its first frame already makes the draws for the
    // shuffle.
    engine::Random::Seed(1234);
    SegmentRig s(3, {6, 6});
    // The order in which the pieces reported their fragments, then the order the same draws give.
    std::vector<engine::ObjectHandle> reported = s.fractures[0]->lastFragments();
    for (auto& h : s.fractures[1]->lastFragments()) reported.push_back(h);
    // The same seed replays the same draws. This works only while nothing else draws from
    // engine::Random between the seeding and the shuffle.
    engine::Random::Seed(1234);
    std::vector<float> draws;
    for (std::size_t i = 0; i < reported.size(); ++i) draws.push_back(engine::Random::Value());
    std::vector<std::size_t> order = Range(0, reported.size());
    // Sorts indices by their draw, smallest first: draws 0.7, 0.1, 0.4 would give the order 1, 2,
    // 0. The stable sort keeps equal draws in reported order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return draws[a] < draws[b]; });
    ASSERT_EQ(s.count(), reported.size());
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(s->fragments[i], reported[order[i]]) << i;
    // Guards the test itself: if the seed happened to give the original order, the loop above
    // would pass even without a shuffle.
    EXPECT_NE(order, Range(0, order.size())) << "the draws left the fragments in place";
}

TEST(PathSegment, LaterSegmentsShatterInTurnACutStepAFrameAndAHitShattersOneAtOnce) {
    testsupport::TestSession reg;
    reg.asset().pathSegmentHp = 3;
    engine::World& w = reg.world;
    w.BeginLoad();
    engine::Object& path = w.CreateObject("Path");
    path.AddComponent<game::SplinesManager>();
    std::vector<PathSegment*> segments;
    for (int k = 0; k < 3; ++k) {
        engine::Object& o = w.CreateObject("Segment" + std::to_string(k), &path);
        // Segment k runs from z = 12k to 12(k + 1), so the three join into one path of 36 units.
        o.AddComponent<engine::Spline>().SetLocalPoints({{0, 0, 12.0f * k}, {0, 0, 12.0f * (k + 1)}});
        segments.push_back(&o.AddComponent<PathSegment>());
        engine::Object& deck = w.CreateObject("Deck", &o);
        deck.transform().SetLocalPosition({0, -0.2f, 12.0f * k + 6});
        deck.AddComponent<engine::MeshRenderer>().SetMesh(engine::MeshFactory::Box({2, 0.4f, 12}));
        deck.AddComponent<engine::MeshFracture>().fragmentCount = 4;
    }
    w.EndLoad();
    engine::RunFrame(w, kDt);
    EXPECT_TRUE(segments[0]->shattered()) << "the first segment on its first frame";
    EXPECT_FALSE(segments[1]->shattered());
    EXPECT_FALSE(segments[2]->shattered());
    int frames = 0;
    // The limit of 100 frames turns a segment that never shatters into a failed check below
    // instead of an endless loop.
    while (!segments[1]->shattered() && frames < 100) {
        engine::RunFrame(w, kDt);
        ++frames;
        EXPECT_FALSE(segments[2]->shattered()) << "the third waits for the second";
    }
    EXPECT_GT(frames, 4) << "the cut is spread over frames";
    ASSERT_TRUE(segments[1]->shattered());
    EXPECT_EQ(segments[1]->fragments.size(), 4u);
    // A hit on the third before its turn shatters it there and then.
    segments[2]->ScaleShatter();
    EXPECT_TRUE(segments[2]->shattered());
    // The same call both shatters the deck and counts as a hit, so hp goes from 3 to 2.
    EXPECT_EQ(segments[2]->hp, 2);
    EXPECT_EQ(segments[2]->fragments.size(), 4u);
    // These frames give the third segment time for its regular turn. A second cut would show as
    // more than 4 fragments.
    for (int i = 0; i < 60; ++i) engine::RunFrame(w, kDt);
    EXPECT_EQ(segments[2]->fragments.size(), 4u) << "and only once";
}

TEST(PathSegment, HitsCrackDisjointBatchesInListOrderAndTheRemainderNeverCracks) {
    // `perBatch` is the expected whole-number quotient of fragments and hit points.
    struct Case { int hp; int fragments; std::size_t perBatch; };
    // 31 / 3 = 10 a batch and one left over; 12 / 5 = 2 and two left over; 2 / 3 = nothing.
    const Case cases[] = {{3, 31, 10}, {5, 12, 2}, {3, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fragments) + " fragments, " + std::to_string(c.hp) + " hit points");
        SegmentRig s(c.hp, {c.fragments});
        ASSERT_EQ(s->amountToShatter, int(c.perBatch));
        // Stops one hit short of hp, since the last hit would collapse the segment and let the
        // fragments fall.
        for (int hit = 1; hit < c.hp; ++hit) {
            s.Hit();
            EXPECT_EQ(s->hp, c.hp - hit);
            EXPECT_EQ(s->shatterCounter, hit);
            EXPECT_FALSE(s->pathCollapsed);
            // After hit n exactly the first perBatch * n fragments are cracked. With 12 fragments
            // and 5 hit points that is 0 to 1, then 0 to 3, and 0 to 7 after the fourth hit.
            EXPECT_EQ(s.CrackedOnes(), Range(0, c.perBatch * std::size_t(hit)));
        }
        EXPECT_EQ(collapses, 0);
    }
}

TEST(PathSegment, TheLastHitDropsEveryFragmentRaisesTheCollapseAndRemovesThemTwoSecondsLater) {
    // The batches are 0 and 1, 2 and 3, 4 and 5, which leaves fragment 6 as the remainder.
    SegmentRig s(3, {7});  // two a batch, one left over
    s.Hit();
    s.Hit();
    // Read before the last hit, while the fragment is still held, to measure its fall against.
    engine::Vec3 remainderAt = s.Fragment(6)->transform().position();
    s->ScaleShatter();
    // Raised inside the hit, before it returns.
    EXPECT_EQ(collapses, 1);
    EXPECT_TRUE(s->pathCollapsed);
    EXPECT_EQ(s->hp, 0);
    for (std::size_t i = 0; i < s.count(); ++i) EXPECT_FALSE(s.Kinematic(i)) << i;
    // The last batch still shrinks while it falls; the remainder falls whole.
    s.RunFor(0.5f);
    // Fragment 4 belongs to the batch of the last hit, so its crack ran while it was already
    // falling.
    EXPECT_TRUE(s.Cracked(4));
    EXPECT_TRUE(s.Whole(6));
    EXPECT_LT(s.Fragment(6)->transform().position().y, remainderAt.y - 0.5f);
    // 0.5 + 1.4 = 1.9 s after the collapse the fragments are still there; another 0.2 s passes the
    // two-second mark.
    s.RunFor(1.4f);
    EXPECT_NE(s.Fragment(0), nullptr);
    s.RunFor(0.2f);
    // The list keeps its length after the removal; its handles now resolve to null.
    for (std::size_t i = 0; i < s.count(); ++i) EXPECT_EQ(s.Fragment(i), nullptr) << i;

    // A collapsed segment takes no more hits and raises nothing.
    s->ScaleShatter();
    EXPECT_EQ(s->hp, 0);
    EXPECT_EQ(s->shatterCounter, 3);
    EXPECT_EQ(collapses, 1);
}

TEST(PathSegment, MoreHitPointsThanFragmentsCrackNothingButTheLastHitStillDropsThemAll) {
    // 3 / 4 is 0 in whole numbers, so no hit has a batch to crack.
    SegmentRig s(4, {3});
    for (int i = 0; i < 3; ++i) s.Hit();
    EXPECT_TRUE(s.CrackedOnes().empty());
    // The fourth hit brings hp to 0. Dropping the fragments depends on hp alone and not on the
    // batch size.
    s.Hit();
    EXPECT_EQ(collapses, 1);
    for (std::size_t i = 0; i < s.count(); ++i) EXPECT_FALSE(s.Kinematic(i));
}

TEST(PathSegment, AResetRestoresFullStrengthAndTheNextHitCracksTheFirstBatchAgain) {
    SegmentRig s(3, {9});
    s.Hit();
    s.Hit();
    EXPECT_EQ(s.CrackedOnes(), Range(0, 6));
    // Copied before the reset, to show that a reset neither shuffles the list again nor makes new
    // fragments.
    std::vector<engine::ObjectHandle> order = s->fragments;
    s->ResetShatter();
    EXPECT_EQ(s->hp, 3);
    EXPECT_EQ(s->shatterCounter, 0);
    EXPECT_FALSE(s->pathCollapsed);
    for (std::size_t i = 0; i < s.count(); ++i) EXPECT_TRUE(s.Whole(i)) << i;  // at once, no tween
    EXPECT_EQ(s->fragments, order);
    s.Hit();
    // The counter restarted at 0, so this hit takes fragments 0 to 2 and not 6 to 8, the batch
    // that was next before the reset.
    EXPECT_EQ(s.CrackedOnes(), Range(0, 3));
    for (std::size_t i = 0; i < s.count(); ++i) EXPECT_TRUE(s.Kinematic(i));
}

TEST(PathSegment, WithoutHitPointsNothingEverCracksOrCollapses) {
    for (int hp : {0, -2}) {
        SegmentRig s(hp, {6});
        // Zero hit points must not be divided by, so the batch is 0. With -2 the quotient is
        // negative, 6 / -2 = -3, and the hits below must still crack nothing.
        EXPECT_EQ(s->amountToShatter, hp == 0 ? 0 : 6 / hp);
        for (int i = 0; i < 4; ++i) s.Hit();
        // Hits leave hp as it was; counting down from 0 would make it drift below zero.
        EXPECT_EQ(s->hp, hp);
        EXPECT_EQ(s->shatterCounter, 0);
        EXPECT_TRUE(s.CrackedOnes().empty());
        EXPECT_EQ(collapses, 0);
    }
}

TEST(PathSegment, ASegmentWithoutDeckPiecesStillCountsDownAndCollapses) {
    SegmentRig s(2, {});
    // With no deck there is nothing to crack or drop, so the two hits take hp from 2 to 1 to 0 and
    // the collapse follows from that count alone.
    EXPECT_TRUE(s->fragments.empty());
    s.Hit();
    EXPECT_EQ(collapses, 0);
    s.Hit();
    EXPECT_EQ(collapses, 1);
    EXPECT_TRUE(s->pathCollapsed);
}

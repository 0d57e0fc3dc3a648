// The contact set's begin/end diff, without Bullet.
#include "engine/physics/TriggerContactSet.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using engine::TriggerContactSet;

namespace {

using Pair = std::pair<uint32_t, uint32_t>;

std::vector<Pair> Pairs(const std::vector<TriggerContactSet::Key>& keys) {
    std::vector<Pair> out;
    for (auto k : keys) out.emplace_back(TriggerContactSet::Low(k), TriggerContactSet::High(k));
    return out;
}

void Pass(TriggerContactSet& set, const std::vector<Pair>& found) {
    set.BeginPass();
    for (auto [a, b] : found) set.Add(a, b);
    set.Finish();
}

}  // namespace

TEST(TriggerContactSetTest, PassesListWhatEndedAndBeganInPairOrder) {
    struct Step {
        std::vector<Pair> found;  // in the order the broadphase met them
        std::vector<Pair> ended, begun;
    };
    const Step steps[] = {
        // Repeats and either way round are one pair; the lists come sorted.
        {{{7, 3}, {1, 2}, {3, 7}, {2, 1}, {9, 4}}, {}, {{1, 2}, {3, 7}, {4, 9}}},
        {{{4, 9}, {1, 2}, {3, 7}}, {}, {}},                          // nothing changed
        {{{2, 1}, {5, 6}}, {{3, 7}, {4, 9}}, {{5, 6}}},               // two end, one begins
        {{}, {{1, 2}, {5, 6}}, {}},                                   // all end
        {{{1, 2}}, {}, {{1, 2}}},                                     // and begin again
        // Ids past 2^31 sort as unsigned: no pair is mistaken for another.
        {{{0xffffffffu, 1}, {1, 2}, {0x80000000u, 0xfffffffeu}}, {}, {{1, 0xffffffffu}, {0x80000000u, 0xfffffffeu}}},
    };
    TriggerContactSet set;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("pass " + std::to_string(i));
        Pass(set, steps[i].found);
        EXPECT_EQ(Pairs(set.ended()), steps[i].ended);
        EXPECT_EQ(Pairs(set.begun()), steps[i].begun);
        for (auto [a, b] : steps[i].found) {
            EXPECT_TRUE(set.Contains(a, b));
            EXPECT_TRUE(set.Contains(b, a));
        }
    }
    EXPECT_EQ(set.size(), 3u);
    EXPECT_FALSE(set.Contains(3, 7));
}

TEST(TriggerContactSetTest, ContainsReadsTheLastFinishedPassWhileAPassIsCollected) {
    TriggerContactSet set;
    Pass(set, {{1, 2}});
    set.BeginPass();
    set.Add(3, 4);
    EXPECT_TRUE(set.Contains(1, 2));
    EXPECT_FALSE(set.Contains(3, 4));
    set.Finish();
    EXPECT_FALSE(set.Contains(1, 2));
    EXPECT_TRUE(set.Contains(3, 4));
}

TEST(TriggerContactSetTest, RemovedColliderEndsItsContactsSilently) {
    TriggerContactSet set;
    Pass(set, {{1, 2}, {2, 3}, {3, 4}, {5, 2}});
    set.RemoveCollider(2);
    EXPECT_EQ(set.size(), 1u);
    EXPECT_TRUE(set.Contains(3, 4));
    EXPECT_FALSE(set.Contains(1, 2));
    // The next pass no longer finds it: nothing is listed as ended.
    Pass(set, {{3, 4}});
    EXPECT_TRUE(set.ended().empty());
    EXPECT_TRUE(set.begun().empty());
    // Back inside (a re-enabled collider gets a new id, but even the old one) begins again.
    Pass(set, {{3, 4}, {2, 3}});
    EXPECT_EQ(Pairs(set.begun()), (std::vector<Pair>{{2, 3}}));
}

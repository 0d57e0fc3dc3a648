// The outcome's base bookkeeping, without content files: which base is the start and which
// the target, and what leaving the target means. The resolution on real content is in
// tests/game/scenario/ThrowOutcomeScenarioTest.cpp.
#include "game/player/PlayerThrowOutcome.h"

#include "game/player/SegmentRig.h"

#include <gtest/gtest.h>

using playertest::Rig;
using Result = game::ThrowResult;

// The exit handler takes no base, so what an exit means depends on which bases are already
// recorded. With the target still empty the exit leaves the result at ND, and base0 must still be
// the start after base1 arrives.
TEST(PlayerThrowOutcome, TheFirstBaseIsTheStartAndEveryLaterOneTheTarget) {
    Rig r;
    r.outcome->HandleCylinderEnter(*r.base0);
    EXPECT_EQ(r.outcome->startCylinderTriggered(), r.base0);
    EXPECT_FALSE(r.outcome->targetCylinderTriggered());
    r.outcome->HandleCylinderExit();  // leaving the start base changes nothing
    EXPECT_EQ(r.state->throwResult, Result::ND);
    r.outcome->HandleCylinderEnter(*r.base1);
    EXPECT_EQ(r.outcome->startCylinderTriggered(), r.base0);
    EXPECT_EQ(r.outcome->targetCylinderTriggered(), r.base1);
}

TEST(PlayerThrowOutcome, LeavingTheTargetBaseIsTheWaterUnlessKnockedBackOrInTheMinigame) {
    {
        // Knocked back, the exit still clears the target but leaves the result at ND.
        Rig r;
        r.outcome->HandleCylinderEnter(*r.base0);
        r.outcome->HandleCylinderEnter(*r.base1);
        r.state->isKnockback = true;
        r.outcome->HandleCylinderExit();
        EXPECT_FALSE(r.outcome->targetCylinderTriggered());
        EXPECT_EQ(r.state->throwResult, Result::ND);
    }
    {
        // In the minigame the same exit changes neither: the target stays set.
        Rig r;
        r.outcome->HandleCylinderEnter(*r.base0);
        r.outcome->HandleCylinderEnter(*r.base1);
        r.state->isMinigame = true;
        r.outcome->HandleCylinderExit();
        EXPECT_TRUE(r.outcome->targetCylinderTriggered());
        EXPECT_EQ(r.state->throwResult, Result::ND);
    }
    {
        // The throw comes between the two entries, so a run is under way when the target is left.
        Rig r;
        r.outcome->HandleCylinderEnter(*r.base0);
        r.run->ThrowPlayer(1.0f);
        r.outcome->HandleCylinderEnter(*r.base1);
        r.outcome->HandleCylinderExit();
        EXPECT_EQ(r.state->throwResult, Result::inWater);
        EXPECT_FALSE(r.outcome->targetCylinderTriggered());
        EXPECT_TRUE(r.animator->GetBool("falling"));
        EXPECT_FALSE(r.label->object().activeSelf());
        // The exit moves the run's clock to one second before its end: a moveTimer of 3 s would
        // give 2 s elapsed. No frame runs in between, so exact equality holds.
        EXPECT_EQ(r.run->moveTimerElapsed(), r.run->moveTimer() - 1.0f);
    }
}

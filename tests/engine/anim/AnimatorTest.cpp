/*
 * Checks the animator component as a store of named parameters and layer weights that other code
 * writes and reads back. Floats, bools and triggers are looked up by name, and layers by index. No
 * frame is run here, so each result comes straight from the calls before it.
 */
#include "engine/anim/Animator.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class AnimatorTest : public ::testing::Test {
protected:
    World world;
    // Must stay declared after world, since members are initialised in declaration order and the
    // component lives in that world.
    Animator& animator = world.CreateObject("rig").AddComponent<Animator>();
};

TEST_F(AnimatorTest, UnwrittenParametersReadAsZeroAndFalse) {
    EXPECT_EQ(animator.GetFloat("Speed Percentage"), 0.0f);
    EXPECT_FALSE(animator.GetBool("slide"));
    EXPECT_FALSE(animator.IsTriggerSet("jump"));
}

TEST_F(AnimatorTest, FloatsAndBoolsKeepTheLastValueByName) {
    animator.SetFloat("Speed Percentage", 1.5f);
    animator.SetFloat("Speed Percentage", 0.25f);
    animator.SetBool("falling", true);
    animator.SetBool("slide", true);
    animator.SetBool("slide", false);
    EXPECT_EQ(animator.GetFloat("Speed Percentage"), 0.25f);
    EXPECT_TRUE(animator.GetBool("falling"));
    EXPECT_FALSE(animator.GetBool("slide"));
    EXPECT_EQ(animator.GetFloat("falling"), 0.0f) << "floats and bools are separate parameters";
}

TEST_F(AnimatorTest, TriggersStaySetUntilConsumedOrReset) {
    animator.SetTrigger("punchR");
    animator.SetTrigger("punchR");
    EXPECT_TRUE(animator.IsTriggerSet("punchR"));
    // Consuming reports whether the trigger was set and clears it in the same call, so one request
    // is acted on once.
    EXPECT_TRUE(animator.ConsumeTrigger("punchR"));
    EXPECT_FALSE(animator.ConsumeTrigger("punchR")) << "setting twice before a consume is one trigger";
    animator.SetTrigger("ko");
    animator.ResetTrigger("ko");
    EXPECT_FALSE(animator.IsTriggerSet("ko"));
    EXPECT_FALSE(animator.ConsumeTrigger("never set"));
}

TEST_F(AnimatorTest, LayerWeights) {
    EXPECT_EQ(animator.GetLayerWeight(0), 1.0f) << "the base layer weighs 1";
    EXPECT_EQ(animator.GetLayerWeight(1), 0.0f);
    // Layer 3 is written before layers 1 and 2, so a gap must read as 0.
    animator.SetLayerWeight(3, 0.5f);
    animator.SetLayerWeight(1, 2.0f);
    EXPECT_EQ(animator.GetLayerWeight(3), 0.5f);
    EXPECT_EQ(animator.GetLayerWeight(2), 0.0f);
    EXPECT_EQ(animator.GetLayerWeight(1), 1.0f) << "clamped to 0..1";
    // A negative index is ignored on write and reads as 0.
    animator.SetLayerWeight(-1, 1.0f);
    EXPECT_EQ(animator.GetLayerWeight(-1), 0.0f);
}

TEST_F(AnimatorTest, DisablingKeepsTheParameters) {
    animator.SetFloat("Speed Percentage", 1.0f);
    animator.SetEnabled(false);
    EXPECT_FALSE(animator.isActiveAndEnabled());
    EXPECT_EQ(animator.GetFloat("Speed Percentage"), 1.0f);
    animator.SetEnabled(true);
    EXPECT_TRUE(animator.isActiveAndEnabled());
}

}  // namespace

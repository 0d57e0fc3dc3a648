// The three overlays of a level, driven through the event bus as the game drives them.
#include "engine/anim/Animator.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "game/core/GameEvents.h"
#include "game/ui/Hud.h"
#include "game/ui/LevelStartUI.h"
#include "game/ui/TutorialCanvas.h"
#include "game/ui/TutorialHand.h"

#include <gtest/gtest.h>

#include <optional>

using namespace engine;
using game::GameEvents;
using game::TutorialStage;

namespace {

// ---- Hud ----

game::Hud* liveHud = nullptr;
// Stands in for OnFinalMinigameTriggered until the minigame's type is complete here.
void RaiseMinigameStarted() {
    // The enders in the hide test are plain function pointers and can capture nothing, so they
    // reach the Hud through this file-level pointer. With no live Hud the call does nothing.
    if (liveHud) liveHud->DisableCanvas(static_cast<game::FinalMinigame*>(nullptr));
}

// Builds a canvas with a Hud and one child image as its bar. Tests raise the global game events
// and read the result from the canvas and the image, without running frames.
class HudTest : public ::testing::Test {
protected:
    World world;
    // The members build on one another in declaration order: the world, then the object, then its
    // components. Moving one above what it uses would break construction. The world owns the
    // objects; the references only point into it.
    Object& overlay = world.CreateObject("Hud");
    Canvas& canvas = overlay.AddComponent<Canvas>();
    Object& fillObject = world.CreateObject("Fill", &overlay);
    UiImage& fill = [this]() -> UiImage& {
        fillObject.AddComponent<UiRect>();
        UiImage& img = fillObject.AddComponent<UiImage>();
        img.fillMode = FillMode::horizontal;
        return img;
    }();
    game::Hud* hud = nullptr;

    void SetUp() override {
        canvas.SetEnabled(false);  // authored hidden: the Hud shows it when created
        hud = &overlay.AddComponent<game::Hud>();
        // Wired after the Hud is created, so the Hud has to look at the bar when an update
        // arrives, not at creation.
        hud->throwBarFill = &fill;
        liveHud = hud;
    }
    // Runs before the fixture's world is destroyed, so the pointer never outlives the Hud it
    // names.
    void TearDown() override { liveHud = nullptr; }
};

TEST_F(HudTest, IsShownWhenCreated) {
    EXPECT_TRUE(canvas.enabled());
    // SetUp never assigns the Hud's canvas, so the Hud must have found the one on its own object.
    EXPECT_EQ(hud->canvas.Get(), &canvas);
}

TEST_F(HudTest, TheBarFollowsThrowBarUpdates) {
    struct Case {
        float payload, shown;
    };
    // The values go up and down to show that the bar keeps no maximum: 0.7 after 1.0 shows 0.7.
    // The last two lie outside the range and are clamped, 1.5 to 1.0 and -0.25 to 0.0.
    for (Case c : {Case{0.0f, 0.0f}, Case{0.42f, 0.42f}, Case{1.0f, 1.0f}, Case{0.7f, 0.7f}, Case{0.0f, 0.0f},
                   Case{1.5f, 1.0f}, Case{-0.25f, 0.0f}}) {
        GameEvents::OnThrowBarUpdate.Raise(c.payload);
        EXPECT_FLOAT_EQ(fill.fillAmount(), c.shown) << "payload " << c.payload;
    }
}

TEST_F(HudTest, HidesForGoodAtTheEndOfTheLevelOrTheMinigame) {
    struct Case {
        const char* name;
        void (*raise)();
    };
    const Case enders[] = {
        {"completed", [] { GameEvents::OnLevelCompleted.Raise(3, 0); }},
        {"failed", [] { GameEvents::OnLevelFailed.Raise(3, 0); }},
        {"minigame", [] { RaiseMinigameStarted(); }},
    };
    // Each ender gets a turn at hiding the canvas first. All three rounds use the same Hud, which
    // also shows that it goes on handling events after being hidden.
    for (const Case& first : enders) {
        SCOPED_TRACE(first.name);
        // Shown again by hand, since no event does it. Without this, the second and third rounds
        // would start hidden and prove nothing.
        canvas.SetEnabled(true);
        first.raise();
        EXPECT_FALSE(canvas.enabled());
        // Includes the first ender again, so both a repeated end and a different end after it must
        // leave the canvas hidden.
        for (const Case& later : enders) later.raise();
        GameEvents::OnLevelStarted.Raise(0);
        GameEvents::OnPlayerPositionResetted.Raise();
        EXPECT_FALSE(canvas.enabled()) << "nothing shows it again";
        GameEvents::OnThrowBarUpdate.Raise(0.5f);
        EXPECT_FLOAT_EQ(fill.fillAmount(), 0.5f) << "the hidden HUD still listens";
    }
}

TEST_F(HudTest, StopsListeningWhenDestroyed) {
    // The event is shared by the whole process, so the test compares sizes before and after rather
    // than expecting a fixed number. One Hud accounts for exactly one listener.
    std::size_t before = GameEvents::OnThrowBarUpdate.size();
    world.DestroyNow(overlay);
    liveHud = nullptr;
    EXPECT_EQ(GameEvents::OnThrowBarUpdate.size(), before - 1);
    // A subscription left behind would call into the destroyed Hud here.
    GameEvents::OnThrowBarUpdate.Raise(0.3f);
    GameEvents::OnLevelCompleted.Raise(0, 0);
    GameEvents::OnLevelFailed.Raise(0, 0);
    RaiseMinigameStarted();
}

TEST(HudWithoutBar, IgnoresUpdatesAndStillHides) {
    World world;
    Object& o = world.CreateObject("Hud");
    Canvas& canvas = o.AddComponent<Canvas>();
    // The bar is left unset, so the update has to be ignored, and the failure event must still
    // reach the canvas.
    o.AddComponent<game::Hud>();
    GameEvents::OnThrowBarUpdate.Raise(0.5f);
    GameEvents::OnLevelFailed.Raise(0, 0);
    EXPECT_FALSE(canvas.enabled());
}

// ---- LevelStartUI ----

TEST(LevelStartUITest, ShownFromCreationUntilTheLevelStarts) {
    World world;
    Object& o = world.CreateObject("LevelStart");
    Canvas& canvas = o.AddComponent<Canvas>();
    // Turned off first, so that the canvas being on afterwards can only come from the component.
    canvas.SetEnabled(false);
    o.AddComponent<game::LevelStartUI>();
    EXPECT_TRUE(canvas.enabled());
    GameEvents::OnThrowBarUpdate.Raise(0.5f);
    GameEvents::OnTutorialStageChanged.Raise(TutorialStage::hold);
    EXPECT_TRUE(canvas.enabled()) << "only the start of the level hides it";
    GameEvents::OnLevelStarted.Raise(4);
    EXPECT_FALSE(canvas.enabled());
    EXPECT_TRUE(o.activeSelf()) << "hidden by its canvas, not its object";
    // The last event is raised with the component gone, so its listener must have been removed
    // along with it.
    world.DestroyNow(o);
    GameEvents::OnLevelStarted.Raise(4);
}

// ---- TutorialCanvas ----

class TutorialCanvasTest : public ::testing::Test {
protected:
    // A tutorial canvas with its hand, two texts and the hand's animator. Tests raise stage events
    // and read which parts are active and which trigger is set. There is no TutorialHand here, so
    // a trigger stays set until a test clears it.
    World world;
    Object& overlay = world.CreateObject("Tutorial");
    Canvas& canvas = overlay.AddComponent<Canvas>();
    Object& hand = world.CreateObject("HandContainer", &overlay);
    Object& holdText = world.CreateObject("HoldText", &overlay);
    Object& releaseText = world.CreateObject("ReleaseText", &overlay);
    Animator& handAnimator = hand.AddComponent<Animator>();
    game::TutorialCanvas* tutorial = nullptr;

    void SetUp() override {
        tutorial = &overlay.AddComponent<game::TutorialCanvas>();
        // Parts are wired after the component is created, so they are read when a stage arrives.
        tutorial->handContainer = hand;
        tutorial->holdText = holdText;
        tutorial->releaseText = releaseText;
        tutorial->handAnimator = &handAnimator;
    }
    // Puts all parts in one known state, so that a stage that leaves a part alone can be told from
    // one that sets it.
    void SetAll(bool on) {
        hand.SetActive(on);
        holdText.SetActive(on);
        releaseText.SetActive(on);
        canvas.SetEnabled(on);
    }
};

TEST_F(TutorialCanvasTest, IsHiddenWhenCreated) {
    // A separate world with no parts wired: creating the component is enough to hide the canvas,
    // without any stage event.
    World w;
    Object& o = w.CreateObject("Tutorial");
    Canvas& c = o.AddComponent<Canvas>();
    o.AddComponent<game::TutorialCanvas>();
    EXPECT_FALSE(c.enabled());
}

TEST_F(TutorialCanvasTest, EachStageSetsItsCellsWhateverCameBefore) {
    // nullopt: the stage leaves that cell untouched.
    struct Case {
        TutorialStage stage;
        std::optional<bool> hand, hold, release;
        const char* trigger;  // set on the hand's animator, or null
        std::optional<bool> canvas;
    };
    // Only hold turns the hand and the canvas on, and only end turns them off. The two stages
    // between rely on hold having come first: keepHolding after all hidden leaves the hand and
    // canvas hidden, while after all shown it leaves them shown and hides both texts.
    const Case cases[] = {
        {TutorialStage::hold, true, true, false, nullptr, true},
        {TutorialStage::keepHolding, std::nullopt, false, false, "keepHolding", std::nullopt},
        {TutorialStage::release, std::nullopt, false, true, "release", std::nullopt},
        {TutorialStage::end, false, false, false, nullptr, false},
    };
    for (const Case& c : cases) {
        for (bool before : {false, true}) {
            SCOPED_TRACE(std::string(EnumName(c.stage)) + (before ? " after all shown" : " after all hidden"));
            SetAll(before);
            // Cleared before each run, or a trigger from an earlier stage would be mistaken for
            // one set by this stage.
            handAnimator.ResetTrigger("keepHolding");
            handAnimator.ResetTrigger("release");
            GameEvents::OnTutorialStageChanged.Raise(c.stage);
            EXPECT_EQ(hand.activeSelf(), c.hand.value_or(before));
            EXPECT_EQ(holdText.activeSelf(), c.hold.value_or(before));
            EXPECT_EQ(releaseText.activeSelf(), c.release.value_or(before));
            EXPECT_EQ(canvas.enabled(), c.canvas.value_or(before));
            // Checks both triggers, so setting the wrong one fails as well. For a null trigger the
            // condition stops at the pointer, before a string is built from it, and both must be
            // unset.
            for (const char* t : {"keepHolding", "release"})
                EXPECT_EQ(handAnimator.IsTriggerSet(t), c.trigger && std::string(c.trigger) == t) << t;
        }
    }
}

TEST_F(TutorialCanvasTest, ReleaseOnConsecutiveFramesSetsTheTriggerEachTime) {
    GameEvents::OnTutorialStageChanged.Raise(TutorialStage::hold);
    GameEvents::OnTutorialStageChanged.Raise(TutorialStage::keepHolding);
    for (int frame = 0; frame < 5; ++frame) {
        // Consuming stands in for the hand reading the trigger between frames. On frame 0 nothing
        // has been set yet, so a failed consume is allowed; from frame 1 on, the previous raise
        // must have left the trigger set.
        ASSERT_TRUE(handAnimator.ConsumeTrigger("release") || frame == 0);
        GameEvents::OnTutorialStageChanged.Raise(TutorialStage::release);
        EXPECT_TRUE(hand.activeSelf());
        EXPECT_FALSE(holdText.activeSelf());
        EXPECT_TRUE(releaseText.activeSelf());
        EXPECT_TRUE(canvas.enabled());
        EXPECT_TRUE(handAnimator.IsTriggerSet("release"));
    }
}

TEST_F(TutorialCanvasTest, AnUnknownStageDoesNothing) {
    SetAll(true);
    // A value outside the four stages in the table above. Everything is shown beforehand, so
    // hiding any part would be noticed.
    GameEvents::OnTutorialStageChanged.Raise(static_cast<TutorialStage>(7));
    EXPECT_TRUE(hand.activeSelf() && holdText.activeSelf() && releaseText.activeSelf() && canvas.enabled());
    EXPECT_TRUE(handAnimator.triggers().empty());
}

TEST_F(TutorialCanvasTest, MissingPartsAreSkipped) {
    // Covers two ways a part can be absent: the hand and animator are never set, while the release
    // text was wired and then destroyed. The hold text stays, and the final check shows that the
    // end stage still gets as far as hiding the canvas.
    tutorial->handContainer = nullptr;
    tutorial->handAnimator = nullptr;
    world.DestroyNow(releaseText);
    GameEvents::OnTutorialStageChanged.Raise(TutorialStage::hold);
    GameEvents::OnTutorialStageChanged.Raise(TutorialStage::release);
    GameEvents::OnTutorialStageChanged.Raise(TutorialStage::end);
    EXPECT_FALSE(canvas.enabled());
}

// ---- the hand ----

class TutorialHandTest : public ::testing::Test {
protected:
    // The hand alone, with no TutorialCanvas: tests set the animator triggers themselves and step
    // the world, since the hand moves and changes state over frames. The ripple is a child of the
    // hand, and its alpha shows whether rings are visible.
    World world;
    Object& canvasObject = world.CreateObject("Tutorial");
    Canvas& canvas = canvasObject.AddComponent<Canvas>();
    Object& handObject = world.CreateObject("Hand", &canvasObject);
    Animator& animator = handObject.AddComponent<Animator>();
    Object& rippleObject = world.CreateObject("Ripple", &handObject);
    UiImage& ripple = [this]() -> UiImage& {
        rippleObject.AddComponent<UiRect>();
        return rippleObject.AddComponent<UiImage>();
    }();
    game::TutorialHand* hand = nullptr;

    void SetUp() override {
        hand = &handObject.AddComponent<game::TutorialHand>();
        hand->ripples = {&ripple};
    }
    void Run(float seconds) {
        // Turns seconds into fixed steps of a sixtieth, dropping any fraction of a frame: 0.5
        // seconds runs 30 frames.
        for (int i = 0; i < int(seconds * 60.0f); ++i) RunFrame(world, 1.0f / 60.0f);
    }
    // Height relative to the parent, with zero as the hand's resting place: pressing takes it
    // below zero and lifting above.
    float height() const { return handObject.transform().localPosition().y; }
};

TEST_F(TutorialHandTest, PressesOnKeepHoldingAndLiftsOnRelease) {
    Run(1.0f);
    EXPECT_EQ(hand->state(), game::TutorialHand::State::hover);
    EXPECT_GE(height(), -1.0f) << "hovering above its place";
    EXPECT_EQ(ripple.color.a, 0.0f) << "no rings before the press";

    animator.SetTrigger("keepHolding");
    Run(0.5f);
    EXPECT_EQ(hand->state(), game::TutorialHand::State::press);
    // The hand consumes the trigger as it starts to press, so one trigger gives one press.
    EXPECT_FALSE(animator.IsTriggerSet("keepHolding"));
    // Half a second is enough for at least 80 percent of the press depth. The bound is loose so
    // that the exact easing can change.
    EXPECT_LT(height(), -0.8f * hand->pressDepth);
    EXPECT_GT(ripple.color.a, 0.0f) << "rings spread while the hand is down";

    for (int frame = 0; frame < 60; ++frame) {  // the tutorial repeats the trigger every held frame
        animator.SetTrigger("release");
        RunFrame(world, 1.0f / 60.0f);
    }
    EXPECT_EQ(hand->state(), game::TutorialHand::State::lift);
    // If each trigger restarted the lift, the hand would stay near its starting height and never
    // pass 70 percent of the lift.
    EXPECT_GT(height(), 0.7f * hand->liftHeight) << "the repeated trigger does not restart the lift";
    EXPECT_EQ(ripple.color.a, 0.0f);
}

TEST_F(TutorialHandTest, StartsOverWhenShownAgain) {
    animator.SetTrigger("keepHolding");
    Run(0.3f);
    // Switched off in the middle of a press. No frame runs before the check, so the return to
    // hover has to happen during the switch itself and not in a later update.
    handObject.SetActive(false);
    handObject.SetActive(true);
    EXPECT_EQ(hand->state(), game::TutorialHand::State::hover);
}

}  // namespace

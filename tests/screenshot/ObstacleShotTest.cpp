// The third level's obstacles on screen: from the second base the saw and the hammer are in
// view and drawn, and the mover preview adds the ghosts of their sweeps where the real parts
// are not.
#include "LevelSceneShot.h"
#include "support/TempDir.h"

#include "app/common/LevelRun.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "game/level/Mover.h"
#include "game/level/MoverPreview.h"

namespace {

using namespace engine;

class ObstacleShot : public shot::LevelSceneShot {
protected:
    ObstacleShot() : LevelSceneShot(32) {}  // the third template, without the tutorial (the design lists thirty)
    void SetUp() override {
        LevelSceneShot::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // On the second base, the saw on the segment ahead parked at the side of its track.
        ASSERT_TRUE(runner_->Run("frames 2; throw 0.658; until OnPlayerPositionResetted; throw 0.725; "
                                 "until OnPlayerPositionResetted; wait 0.6"));
    }
    game::Mover* MoverOf(const char* target) {
        for (game::Mover* m : runner_->world().FindAll<game::Mover>())
            if (m->target.Get()->name() == target) return m;
        return nullptr;
    }
};

}  // namespace

TEST_F(ObstacleShot, TheSawAndTheHammerAreInViewAndThePreviewDrawsTheirSweeps) {
    game::Mover* blade = MoverOf("Blade");
    game::Mover* hammer = MoverOf("Pivot");
    ASSERT_TRUE(blade && hammer);
    const shot::Image plain = renderer_->Render(runner_->world());
    shot::Keep(plain, "obstacles");

    const Vec3 bladeAt = OnScreen(blade->target.Get()->transform().position());
    const Vec3 headAt = OnScreen(hammer->target.Get()->FindChild("Head")->transform().position());
    for (const Vec3& p : {bladeAt, headAt}) {
        ASSERT_GT(p.z, 0);
        ASSERT_TRUE(p.x >= 0 && p.x < kW && p.y >= 0 && p.y < kH) << "in view";
    }
    EXPECT_FALSE(plain.At(int(bladeAt.x), int(bladeAt.y)).Bluish()) << "the blade is drawn over the water";
    EXPECT_FALSE(plain.At(int(headAt.x), int(headAt.y)).Bluish()) << "so is the hammer's head";

    ASSERT_GT(game::MoverPreview::AddGhosts(runner_->world()), 0u);
    const shot::Image preview = renderer_->Render(runner_->world());
    shot::Keep(preview, "obstacles_preview");
    // The blade rests at one end of its track; the ghost of the other end (phase 0.5) lies over
    // water and lightens it.
    const Vec3 farEnd = OnScreen(blade->PoseAt(0.5f).position);
    const shot::Rgb before = plain.At(int(farEnd.x), int(farEnd.y)), after = preview.At(int(farEnd.x), int(farEnd.y));
    EXPECT_TRUE(before.Bluish()) << "water at the far end of the track without the preview";
    EXPECT_GT(after.r + after.g + after.b, before.r + before.g + before.b + 40) << "a white ghost at 20 % there";
    EXPECT_LT(after.DistanceTo(shot::Rgb{255, 255, 255}), before.DistanceTo(shot::Rgb{255, 255, 255}));
}

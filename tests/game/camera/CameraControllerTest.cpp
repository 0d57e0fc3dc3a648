// The follow camera on a small scene: the registries, a bare player whose speed and pose the
// tests set by hand, and a camera rig with its camera and the minigame placeholder.
#include "app/common/Registration.h"
#include "engine/content/ContentLibrary.h"
#include "engine/platform/DataDirectory.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/scene/World.h"
#include "game/camera/CameraController.h"
#include "game/core/GameEvents.h"
#include "game/player/PlayerState.h"
#include "game/session/Session.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace engine;
using game::CameraController;
using game::GameEvents;
namespace fs = std::filesystem;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kMaxSpeed = 12.0f;  // the design's minMaxSpeed.y

const char* kDesign = R"({"name": "design", "components": [{"type": "GameDesignAsset",
  "levels": [], "playerConfig": {"minMaxSpeed": [4, 12], "minMaxThrowForce": [0.5, 2], "throwTimerFillDuration": 1}}]})";

const char* kSession = R"({"name": "session", "components": [{"type": "GameDesign", "gameDesignAsset": "design"},
  {"type": "SaveLoadManager", "playerData": {"currentLevel": 1, "currentMoney": 0, "environmentsUnlocked": []}},
  {"type": "SDKManager"}]})";

// Builds the level's JSON. The extra text lands right after the last field of the CameraController
// component, inside its braces, so a non-empty value has to begin with a comma, as in `,
// "followPlayerYRotation": false`. An empty one leaves the component as written here.
std::string Scene(const std::string& rigFields) {
    return R"({"name": "Level", "children": [
  {"name": "Player", "position": [2, 0, 5], "rotation": [0, 30, 0], "components": [{"type": "PlayerState"}]},
  {"name": "CameraRig", "rotation": [10, 0, 0], "components": [{"type": "CameraController",
     "rotationSmooth": 40, "inGameYRotationOffset": 5, "zoomSpeed": 3, "minMaxZoom": [-8, -12],
     "miniGameYRotationOffset": -30, "minigameCameraPlaceholder": "Placeholder",
     "moveToFinalcameraSmooth": 4, "rotateToFinalcameraSmooth": 45)" + rigFields + R"(}],
   "children": [
     {"name": "Main Camera", "position": [0.5, 7, -9], "rotation": [30, 0, 0], "components": [{"type": "Camera"}]},
     {"name": "Placeholder", "position": [5, 4, -6], "rotation": [20, -40, 0]}]}
]})";
}

class CameraControllerTest : public ::testing::Test {
protected:
    void SetUp() override { Load(""); }
    void TearDown() override {
        // The scene goes first, so its objects are destroyed while the data directory they were
        // loaded with is still set.
        world.Clear();
        DataDirectory::Set({});
    }

    // A library reads a scene file once, so each variant of the rig is a scene of its own.
    void Load(const std::string& rigFields, const std::string& scene = "level") {
        // Runs on every Load against the one global registry, so registering the same types again
        // has to be harmless.
        app::RegisterAllTypes(TypeRegistry::Global());
        DataDirectory::Set(data.path());
        // The design, the session and the scene must all be on disk before the session opens and
        // the scene is loaded by name below.
        Write(contentDir.path() / "design.json", kDesign);
        Write(contentDir.path() / "session.json", kSession);
        Write(contentDir.path() / ("scenes/" + scene + ".json"), Scene(rigFields));
        game::SessionOptions options;
        options.makeServices = [](const game::ServiceSettings&) { return game::GameServices::Set{}; };
        std::string error;
        game::Session& session = world.Service<game::Session>();
        // The session is a service of the world, so a second Load in the same test may find it
        // open already; it is opened only when it is not.
        if (!session.isOpen()) {
            ASSERT_TRUE(session.Open(library, std::move(options), error)) << error;
        }
        library.InstallSceneLoader(world);
        ASSERT_TRUE(world.LoadSceneNow(scene)) << (library.errors().empty() ? "" : library.errors()[0]);
        // These raw pointers belong to the scene just loaded. Clearing the world or destroying the
        // camera leaves them dangling until the next Load sets them again.
        camera = world.FindFirst<CameraController>();
        player = world.FindFirst<game::PlayerState>();
        ASSERT_TRUE(camera && player);
        rig = &camera->transform();
        cam = &world.FindObject("Main Camera")->transform();
        placeholder = &world.FindObject("Placeholder")->transform();
    }
    static void Write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // Steps whole frames. Adding a half rounds to the nearest count, so a quotient that falls just
    // under 240 for 4 seconds still gives 240 frames and not 239.
    void Run(float seconds) {
        for (int i = 0, n = int(seconds / kDt + 0.5f); i < n; ++i) RunFrame(world, kDt);
    }
    float Yaw(const Transform& t) const { return t.eulerAngles().y; }
    // The shortest angle between two headings, from 0 to 180. The remainder wraps the difference:
    // 359 and 1 differ by 358, which becomes -2, so the gap is 2.
    static float YawGap(float a, float b) { return std::fabs(std::remainder(a - b, 360.0f)); }

    // Order matters here: the library is constructed from contentDir's path, and members are
    // destroyed in reverse, so the world goes before the library and the library before the
    // directories.
    testsupport::TempDir data, contentDir;
    ContentLibrary library{contentDir.path()};
    World world;
    CameraController* camera = nullptr;
    game::PlayerState* player = nullptr;  // the bare player: his shared record
    Transform* rig = nullptr;
    Transform* cam = nullptr;
    Transform* placeholder = nullptr;
};

TEST_F(CameraControllerTest, CreationFindsItsPartsAndFacesThePlayersHeadingAtOnce) {
    // No frame has run yet, so everything checked in this test was done while the scene loaded.
    EXPECT_EQ(camera->playerState.Get(), player);
    EXPECT_EQ(camera->cam.Get(), &cam->object());
    EXPECT_FLOAT_EQ(camera->currentRotationOffset, 5.0f);
    EXPECT_NEAR(Yaw(*rig), 35.0f, 1e-3f) << "the player's 30 plus the in-game offset, without smoothing";
    EXPECT_NEAR(rig->eulerAngles().x, 10.0f, 1e-3f) << "the rig's own pitch is kept";
}

TEST_F(CameraControllerTest, DepthFollowsSpeedOnAnUnclampedLine) {
    struct Case {
        float speed, depth;
    };
    // Depth is -8 - 4 * speed / 12: half speed gives -10, and one and a half times the top speed
    // gives -14, past the authored -12. The line starts at speed 0, not at the design's minimum of
    // 4. Ending on 0 again checks the way back from beyond the range.
    for (Case c : {Case{0, -8}, Case{kMaxSpeed, -12}, Case{kMaxSpeed / 2, -10}, Case{1.5f * kMaxSpeed, -14},
                   Case{0, -8}}) {
        SCOPED_TRACE(c.speed);
        player->currentSpeed = c.speed;
        // Long enough for the largest change, from -14 back to -8: 6 units at a zoomSpeed of 3
        // take about two seconds.
        Run(4.0f);
        EXPECT_FLOAT_EQ(cam->localPosition().z, c.depth) << "the move-toward lands exactly";
        EXPECT_FLOAT_EQ(cam->localPosition().x, 0.5f);
        EXPECT_FLOAT_EQ(cam->localPosition().y, 7.0f);
    }
}

TEST_F(CameraControllerTest, ZoomMovesAtMostZoomSpeedPerSecond) {
    player->currentSpeed = kMaxSpeed;
    float before = cam->localPosition().z;
    RunFrame(world, kDt);
    float step = before - cam->localPosition().z;
    EXPECT_GT(step, 0.0f);
    // The camera starts at -9 and heads for -12, so one frame cannot reach the target and the step
    // shows the bare rate. The rate is measured against the world's smoothed frame time, so kDt
    // would be the wrong factor here.
    EXPECT_NEAR(step, 3.0f * world.time().smoothDeltaTime, 1e-5f);
}

TEST_F(CameraControllerTest, CutsToThePlayerOnTheFirstFrameThenFollowsHisPositionAtOnceAndHisHeadingSmoothly) {
    player->transform().SetPositionAndRotation({-4, 1, 20}, math::Euler(0, 120, 0));
    RunFrame(world, kDt);
    EXPECT_EQ(rig->position(), player->transform().position());
    // Creation left the rig at 35. The first frame jumps the whole way to 120 + 5, where smoothing
    // would have allowed less than one degree.
    EXPECT_NEAR(YawGap(Yaw(*rig), 125.0f), 0.0f, 1e-3f) << "a level opens framed";
    player->transform().SetPositionAndRotation({-2, 1, 24}, math::Euler(0, 200, 0));
    RunFrame(world, kDt);
    EXPECT_EQ(rig->position(), player->transform().position());
    float turned = YawGap(Yaw(*rig), 125.0f);
    // From the second frame on the turn is limited to rotationSmooth, 40 degrees a second. The new
    // goal is 200 + 5 = 205, 80 degrees away, so about two of the four seconds that follow are
    // needed to get there.
    EXPECT_NEAR(turned, 40.0f * world.time().smoothDeltaTime, 1e-3f);
    Run(4.0f);
    EXPECT_NEAR(YawGap(Yaw(*rig), 205.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(rig->eulerAngles().x, 10.0f, 1e-3f);
}

TEST_F(CameraControllerTest, FrozenFromTheWaterUntilThePositionIsReset) {
    Run(0.5f);
    Vec3 rigAt = rig->position();
    Quat rigTurn = rig->rotation();
    Vec3 camAt = cam->localPosition();
    GameEvents::OnPlayerHitWater.Raise(-1.0f);
    player->currentSpeed = kMaxSpeed;
    // The player resolves a fall half a second after the water caught him, so stay inside it.
    for (int i = 0; i < 24; ++i) {
        // Position, heading and speed all differ from what the camera last saw, so following,
        // turning or zooming would each break one of the exact comparisons below.
        player->transform().Translate({0, -2 * kDt, 0.1f});  // sinking and drifting on
        player->transform().SetRotation(math::Euler(0, 90, 0));
        RunFrame(world, kDt);
    }
    EXPECT_EQ(rig->position(), rigAt);
    EXPECT_EQ(rig->rotation(), rigTurn);
    EXPECT_EQ(cam->localPosition(), camAt);

    // The player is put back before the event is raised, so the next frame already finds him at
    // his new place.
    player->transform().SetPositionAndRotation({0, 0, 0}, math::Euler(0, 30, 0));
    GameEvents::OnPlayerPositionResetted.Raise();
    RunFrame(world, kDt);
    EXPECT_EQ(rig->position(), Vec3(0, 0, 0)) << "back on the player in the next frame";
}

TEST_F(CameraControllerTest, TheMinigameGlideLandsExactlyOnThePlaceholderAndStays) {
    // The bus event's payload type (the minigame) is not built yet; its handler is.
    camera->HandleFinalMinigameTriggered(nullptr);
    EXPECT_TRUE(camera->isMinigame);
    EXPECT_FLOAT_EQ(camera->currentRotationOffset, -30.0f);
    player->currentSpeed = kMaxSpeed;
    RunFrame(world, kDt);
    Vec3 first = cam->localPosition();
    // The glide is a move toward the placeholder at 4 units a second, so the first frame may cover
    // no more than that rate allows. The whole way is about 6.2 units, some 1.5 seconds, and the
    // six seconds below leave plenty of room.
    EXPECT_LE(glm::length(first - Vec3(0.5f, 7, -9)), 4.0f * world.time().smoothDeltaTime + 1e-5f);
    Run(6.0f);
    EXPECT_EQ(cam->localPosition(), placeholder->localPosition());
    EXPECT_LT(math::Angle(cam->localRotation(), placeholder->localRotation()), 1e-3f);
    // At speed 0 the zoom would pull the depth to -8, while the placeholder sits at -6, so a zoom
    // still at work would show.
    player->currentSpeed = 0.0f;
    Run(1.0f);
    EXPECT_EQ(cam->localPosition(), placeholder->localPosition()) << "no zoom in the minigame";
    // The player's 30 plus the minigame offset of -30.
    EXPECT_NEAR(YawGap(Yaw(*rig), 0.0f), 0.0f, 1e-3f) << "turned to the heading with the minigame offset";
}

TEST_F(CameraControllerTest, NoTurningOnceTheBossFightBegins) {
    // Gets past the cut of the first frame, so the rotation held below is a settled one.
    Run(1.0f);
    GameEvents::OnFinalBossDefeated.Raise();
    EXPECT_FALSE(camera->followPlayerYRotation);
    Quat held = rig->rotation();
    for (int i = 0; i < 120; ++i) {
        // He turns one degree and slides a tenth of a unit each frame, so both rotation and
        // position are tested against a moving target.
        player->transform().SetPositionAndRotation({float(i) * 0.1f, 0, 5}, math::Euler(0, float(i), 0));
        RunFrame(world, kDt);
        ASSERT_EQ(rig->rotation(), held);
        ASSERT_EQ(rig->position(), player->transform().position()) << "still follows his position";
    }
}

TEST_F(CameraControllerTest, WithoutFollowingTheRigKeepsItsCreationRotation) {
    world.Clear();
    Load(R"(, "followPlayerYRotation": false)", "level_unfollowed");
    // The flag stops later turning only: creation still applies 30 + 5 once, and neither the first
    // frame's cut nor two seconds of frames move the rig toward the player's new 200.
    Quat atCreation = rig->rotation();
    EXPECT_NEAR(Yaw(*rig), 35.0f, 1e-3f);
    player->transform().SetRotation(math::Euler(0, 200, 0));
    Run(2.0f);
    EXPECT_EQ(rig->rotation(), atCreation);
}

TEST_F(CameraControllerTest, StopsListeningWhenDestroyed) {
    // Compared with the count before, not with zero, because other objects in the scene may listen
    // to the same event.
    std::size_t before = GameEvents::OnPlayerHitWater.size();
    world.DestroyNow(camera->object());
    EXPECT_EQ(GameEvents::OnPlayerHitWater.size(), before - 1);
    // A handler left behind on any of the three events would now run on a destroyed component. The
    // camera pointer is dangling from here on as well.
    GameEvents::OnPlayerHitWater.Raise(0.0f);
    GameEvents::OnPlayerPositionResetted.Raise();
    GameEvents::OnFinalBossDefeated.Raise();
}

}  // namespace

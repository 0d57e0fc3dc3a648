// The player's body at level 1 and at level 60, side by side from content: the high-level
// body covers clearly more of the frame, with swollen muscles, in its skin band's colour.
#include "ShotSupport.h"

#include "engine/EngineTypes.h"
#include "engine/content/ContentLibrary.h"
#include "engine/render/Atmosphere.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Screen.h"
#include "engine/runtime/FrameLoop.h"
#include "game/GameTypes.h"
#include "game/character/SkinColorController.h"
#include "game/session/Session.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerMuscleControllerBase.h"
#include "support/TempDir.h"

namespace {

using namespace engine;

constexpr int kW = 800, kH = 600;
const Color kBackdrop{0.2f, 0.75f, 0.3f, 1.0f};
constexpr float kApart = 1.7f;  // each body stands this far left or right of the middle

class PlayerGrowthShot : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEngineTypes(TypeRegistry::Global());
        game::RegisterGameTypes(TypeRegistry::Global());
        renderer_ = std::make_unique<shot::Renderer>(kW, kH, content_);
        if (!renderer_->Ready()) GTEST_SKIP() << "no offscreen GL context: " << renderer_->why();
        library_ = std::make_unique<ContentLibrary>(content_);
        world_.Service<Screen>().SetSize(kW, kH);

        game::SessionOptions options;
        options.dataDirectory = data_.path();
        options.makeServices = [](const game::ServiceSettings&) { return game::GameServices::Set{}; };
        world_.Service<game::Session>().Open(library_->AssetComponent<game::GameDesignAsset>("design"), {}, {},
                                              std::move(options));
        Object& sun = world_.CreateObject("Sun");
        sun.transform().SetRotation(math::Euler(50, 30, 0));
        sun.AddComponent<DirectionalLight>().intensity = 0.85f;
        Atmosphere& a = world_.CreateObject("Backdrop").AddComponent<Atmosphere>();
        a.skyTopColor = a.skyHorizonColor = a.skyBottomColor = kBackdrop;
        a.fog = false;
        Object& cam = world_.CreateObject("Camera");
        cam.transform().SetPosition({0, 1.4f, -10});
        camera_ = &cam.AddComponent<Camera>();
        camera_->fieldOfView = 30;
        camera_->main = true;
    }

    game::PlayerController* Place(float x) {
        const Object* t = library_->Template("templates/player");
        EXPECT_TRUE(t) << (library_->errors().empty() ? "" : library_->errors().front());
        if (!t) return nullptr;
        Object& o = world_.Instantiate(*t, Vec3(x, 0, 0), math::Euler(0, 180, 0));
        auto* p = o.GetComponent<game::PlayerController>();
        p->HideLevelText();  // bodies only
        return p;
    }

    // Pixels of the figure in the half of the frame left (or right) of the middle.
    long Covered(const shot::Image& img, bool left) const {
        shot::Rgb back = shot::Rgb::From(kBackdrop);
        long n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = left ? 0 : img.width / 2; x < (left ? img.width / 2 : img.width); ++x)
                if (img.At(x, y).DistanceTo(back) > 40) ++n;
        return n;
    }

    std::filesystem::path content_ = std::filesystem::path(FF_SOURCE_DIR) / "content";
    std::unique_ptr<shot::Renderer> renderer_;
    std::unique_ptr<ContentLibrary> library_;
    testsupport::TempDir data_;
    World world_;
    Camera* camera_ = nullptr;
};

TEST_F(PlayerGrowthShot, AHighLevelBodyIsClearlyBiggerAndInItsBandsColour) {
    // World +x is screen right for a camera looking along +z.
    game::PlayerController* low = Place(-kApart);
    game::PlayerController* high = Place(kApart);
    ASSERT_TRUE(low && high);
    RunFrame(world_, 1.0f / 60.0f);
    // Only the high one hears his level: each body is driven directly.
    high->SetLevel(60);
    high->muscleController->UpdateMuscleScale(60);
    high->UpdateVisibleLevel(60, false);
    RunFrame(world_, 1.0f / 60.0f);
    shot::Image img = renderer_->Render(world_);
    shot::Keep(img, "player_growth");

    const long lowPixels = Covered(img, true), highPixels = Covered(img, false);
    ASSERT_GT(lowPixels, 2000) << "the level-1 body is in view";
    EXPECT_GT(double(highPixels), 1.5 * double(lowPixels)) << "the level-60 body covers clearly more";

    const auto* band = game::SkinColorController::FindBand(world_.Service<game::Session>().design()->skinColors, 60);
    ASSERT_TRUE(band);
    EXPECT_EQ(high->skinColorController->currentSkinColor, band->skinColor);
    // The chest, lit from the front, reads in the band's hue: its pixels are nearer the
    // band's colour than the level-1 skin's.
    const auto* lowBand = game::SkinColorController::FindBand(world_.Service<game::Session>().design()->skinColors, 1);
    Vec3 chest = camera_->WorldToScreenPoint(high->transform().position() + Vec3(0, 1.75f, 0));
    const shot::Rgb c = img.At(int(chest.x), int(chest.y));
    auto hueDistance = [](const shot::Rgb& a, const Color& b) {
        // Compare normalised colours, so light and shade do not count.
        const float sa = float(a.r + a.g + a.b) + 1e-3f, sb = b.r + b.g + b.b + 1e-3f;
        return std::abs(a.r / sa - b.r / sb) + std::abs(a.g / sa - b.g / sb) + std::abs(a.b / sa - b.b / sb);
    };
    EXPECT_LT(hueDistance(c, band->skinMat), hueDistance(c, lowBand->skinMat))
        << "chest pixel " << c.r << "," << c.g << "," << c.b;
    EXPECT_LT(hueDistance(c, band->skinMat), 0.12f) << "chest pixel " << c.r << "," << c.g << "," << c.b;
}

}  // namespace

// The brawler body from content, posed by its animator parameters and rendered offscreen in a
// line-up against a flat backdrop: idle (front), run (side), right punch (side), victory
// (front), knocked out (side). Checks the silhouettes a player reads at a glance.
#include "ShotSupport.h"

#include "app/common/Registration.h"
#include "engine/anim/Animator.h"
#include "engine/content/ContentLibrary.h"
#include "engine/render/Atmosphere.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Screen.h"
#include "engine/runtime/FrameLoop.h"

namespace {

using namespace engine;

constexpr int kW = 1200, kH = 480;
// Figures are found by their colour distance from this backdrop, so a body colour close to it
// would leave holes in the silhouette.
const Color kBackdrop{0.2f, 0.75f, 0.3f, 1.0f};
// Puts the five figures at x = -4.8, -2.4, 0, 2.4 and 4.8. It is also the width of the strip
// searched for each figure, so a limb more than 1.2 units from its centre falls into the
// neighbour's strip.
constexpr float kSpacing = 2.4f;

// Rows and columns of one figure's silhouette, in pixels.
struct Silhouette {
    // The bounds start inverted, so the first pixel found sets all four. They are inclusive, hence
    // the + 1 in the sizes: columns 10 to 12 are 3 wide. Rows count upwards, with top the larger
    // number.
    int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
    int height() const { return top - bottom + 1; }
    int width() const { return right - left + 1; }
};

// SetUp builds the light, backdrop and camera, and Place stands a figure in a slot from 0 to 4.
// After the animation has run, a single image is rendered, and Find and RowWidth measure each
// figure in its strip. Distances in world units are turned into pixels through the same camera.
class BrawlerLook : public ::testing::Test {
protected:
    void SetUp() override {
        app::RegisterAllTypes(TypeRegistry::Global());
        renderer_ = std::make_unique<shot::Renderer>(kW, kH, content_);
        // A machine without an offscreen context skips the test instead of failing it, and the
        // rest of the set-up is not run.
        if (!renderer_->Ready()) GTEST_SKIP() << "no offscreen GL context: " << renderer_->why();
        library_ = std::make_unique<ContentLibrary>(content_);
        // The screen must have the image's size, because projected screen points are used directly
        // as pixel columns.
        world_.Service<Screen>().SetSize(kW, kH);

        Object& sun = world_.CreateObject("Sun");
        sun.transform().SetRotation(math::Euler(50, 30, 0));
        sun.AddComponent<DirectionalLight>().intensity = 0.85f;
        Atmosphere& a = world_.CreateObject("Backdrop").AddComponent<Atmosphere>();
        // One colour for the whole sky, and no fog to tint the figures, lets a plain colour
        // distance tell body from backdrop.
        a.skyTopColor = a.skyHorizonColor = a.skyBottomColor = kBackdrop;
        a.fog = false;
        Object& cam = world_.CreateObject("Camera");
        cam.transform().SetPosition({0, 1.05f, -11});
        camera_ = &cam.AddComponent<Camera>();
        camera_->fieldOfView = 30;
    }

    Animator* Place(int slot, float yaw) {
        const Object* t = library_->Template("templates/brawler");
        EXPECT_TRUE(t) << (library_->errors().empty() ? "" : library_->errors().front());
        if (!t) return nullptr;
        // Slot 2 stands at the centre. A yaw of 180 turns a figure to face the camera, and 90
        // turns it to face right in the image.
        Object& o = world_.Instantiate(*t, Vec3(float(slot - 2) * kSpacing, 0, 0), math::Euler(0, yaw, 0));
        return o.GetComponent<Animator>();
    }

    Silhouette Find(const shot::Image& img, int slot) const {
        float cx = float(slot - 2) * kSpacing;
        // The strip reaches half a spacing to each side, projected at the depth where the figures
        // stand. Slot 3 covers x from 1.2 to 3.6.
        int x0 = int(camera_->WorldToScreenPoint({cx - kSpacing / 2, 1, 0}).x);
        int x1 = int(camera_->WorldToScreenPoint({cx + kSpacing / 2, 1, 0}).x);
        Silhouette s;
        shot::Rgb back = shot::Rgb::From(kBackdrop);
        for (int y = 0; y < img.height; ++y)
            for (int x = x0; x < x1; ++x)
                if (img.At(x, y).DistanceTo(back) > 40) {
                    s.left = std::min(s.left, x);
                    s.right = std::max(s.right, x);
                    s.bottom = std::min(s.bottom, y);
                    s.top = std::max(s.top, y);
                }
        return s;
    }
    // Width of the figure's silhouette in one row.
    int RowWidth(const shot::Image& img, const Silhouette& s, int y) const {
        shot::Rgb back = shot::Rgb::From(kBackdrop);
        int lo = -1, hi = -1;
        for (int x = s.left; x <= s.right; ++x)
            if (img.At(x, y).DistanceTo(back) > 40) {
                if (lo < 0) lo = x;
                hi = x;
            }
        // Measures from the first body pixel to the last, gaps included, so raised fists count
        // together with the space between them and the head. A row without body pixels gives 0.
        return lo < 0 ? 0 : hi - lo + 1;
    }
    // Measured at the figures' depth, so limits written in world units still fit if the image size
    // or the camera changes.
    float PixelsPerUnit() const {
        return camera_->WorldToScreenPoint({1, 1, 0}).x - camera_->WorldToScreenPoint({0, 1, 0}).x;
    }

    std::filesystem::path content_ = std::filesystem::path(FF_SOURCE_DIR) / "content";
    std::unique_ptr<shot::Renderer> renderer_;
    std::unique_ptr<ContentLibrary> library_;
    World world_;
    Camera* camera_ = nullptr;
};

TEST_F(BrawlerLook, PosesReadAtAGlance) {
    Animator* idle = Place(0, 180);
    Animator* run = Place(1, 90);
    Animator* punch = Place(2, 90);
    Animator* victory = Place(3, 180);
    Animator* ko = Place(4, 90);
    ASSERT_TRUE(idle && run && punch && victory && ko);
    run->SetFloat("Speed Percentage", 1.0f);
    victory->SetTrigger("victory");
    ko->SetTrigger("ko");
    punch->SetLayerWeight(1, 1.0f);
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 60; ++i) {
        // The trigger is set before frame 48 runs, so the punch has 12 frames, or 0.2 seconds,
        // behind it when the image is taken. The other poses have the full second to settle.
        if (i == 48) punch->SetTrigger("punchR");  // mid-punch on the last frame
        RunFrame(world_, dt);
    }
    shot::Image img = renderer_->Render(world_);
    shot::Keep(img, "brawler_poses");

    const float unit = PixelsPerUnit();
    Silhouette sIdle = Find(img, 0), sRun = Find(img, 1), sPunch = Find(img, 2), sWin = Find(img, 3), sKo = Find(img, 4);
    // Checked first and fatally, since the shoulder, knee and head rows below are all derived from
    // this figure's height.
    ASSERT_GT(sIdle.height(), int(1.7f * unit)) << "a figure about two units tall stands in the first slot";

    // Rows are picked as a share of the height above the feet: for a figure 100 pixels tall, the
    // shoulders are read 72 rows up and the knees 22.
    int shoulders = RowWidth(img, sIdle, sIdle.bottom + int(0.72f * float(sIdle.height())));
    int knees = RowWidth(img, sIdle, sIdle.bottom + int(0.22f * float(sIdle.height())));
    EXPECT_GT(float(shoulders), 1.8f * float(knees)) << "broad shoulders over short legs: a brawler's V";

    EXPECT_GT(sRun.width(), int(0.9f * unit)) << "a running stride spreads the side view";
    // The third slot is centred on x = 0, so this is the distance from the body's centre to its
    // rightmost pixel. The strip ends at 1.2 units, which leaves room above the 0.85 required.
    float reach = float(sPunch.right) - camera_->WorldToScreenPoint({kSpacing * 0, 1, 0}).x;
    EXPECT_GT(reach, 0.85f * unit) << "the punching fist reaches well in front";

    // The idle figure's head row is used for both, so the two are compared at the same height
    // above the ground even though raised fists may make the victor's silhouette taller.
    int headRow = sIdle.bottom + int(0.88f * float(sIdle.height()));
    EXPECT_GT(RowWidth(img, sWin, headRow), 2 * RowWidth(img, sIdle, headRow)) << "victory fists beside the head";

    // The limit is a ratio, independent of scale: a body 60 pixels high has to be more than 84
    // wide.
    EXPECT_GT(sKo.width(), int(1.4f * float(sKo.height()))) << "knocked out, he lies flat";
}

}  // namespace

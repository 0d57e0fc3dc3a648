// Overlays: what shown and hidden canvases draw, fills, anchored layout on screens of many
// aspects, button clicks and their bindings.
#include "engine/input/Input.h"
#include "engine/render/DrawList.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Screen.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/OverlayBuilder.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiMethods.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// An element built inactive, so its rectangle is authored before it is first laid out (as
// content loading does).
UiRect& MakeRectIn(World& world, Object& parent, Vec2 anchor, Vec2 pivot, Vec2 offset, Vec2 size,
                   bool stretchWidth = false) {
    // The object goes inactive before the UiRect is added. All five fields are therefore set by
    // the time SetActive(true) lets layout see them, and callers can read a placed transform at
    // once, without a Build.
    Object& o = world.CreateObject("element", &parent);
    o.SetActive(false);
    UiRect& r = o.AddComponent<UiRect>();
    r.anchor = anchor;
    r.pivot = pivot;
    r.offset = offset;
    r.size = size;
    r.stretchWidth = stretchWidth;
    o.SetActive(true);
    return r;
}

// Tests make canvases and elements in world, call Build, and read the result in two places: the
// quads from list.overlayVertices and the draw calls from backend. Nothing here sets a screen
// size, so a test that needs one before the first Build sets it on the Screen service.
class OverlayTest : public ::testing::Test {
protected:
    Canvas& MakeCanvas(const char* name, int sortOrder = 0) {
        Canvas& c = world.CreateObject(name).AddComponent<Canvas>();
        c.sortOrder = sortOrder;
        return c;
    }
    UiRect& MakeRect(Object& parent, Vec2 anchor, Vec2 pivot, Vec2 offset, Vec2 size) {
        return MakeRectIn(world, parent, anchor, pivot, offset, size);
    }
    UiImage& MakeImage(Object& parent, Vec2 size = Vec2(100, 40)) {
        // A centre anchor and pivot with no offset put the image in the middle of the screen
        // whatever its size, so the edges follow from the width: 200 wide on 540 spans 170 to 370.
        UiRect& r = MakeRect(parent, Vec2(0.5f), Vec2(0.5f), Vec2(0.0f), size);
        return r.object().AddComponent<UiImage>();
    }
    // Clearing first means the counts belong to the latest build alone. The default size equals
    // the 540 x 960 reference, so the scale is 1 and authored units are screen pixels. The
    // returned list is the fixture's own and changes with the next Build.
    const DrawList& Build(int w = 540, int h = 960) {
        list.Clear();
        overlay.Build(world, w, h, list);
        backend.Render(list);
        return list;
    }
    std::size_t Quads() const { return list.overlayVertices.size() / 4; }
    // Corners of quad q: bottom-left and top-right.
    Vec2 Lo(std::size_t q) const { return list.overlayVertices[q * 4].position; }
    // Each quad takes four consecutive vertices, and the third lies diagonally opposite the first,
    // so quad 1 has its corners at indices 4 and 6.
    Vec2 Hi(std::size_t q) const { return list.overlayVertices[q * 4 + 2].position; }

    World world;
    OverlayBuilder overlay;
    DrawList list;
    NullBackend backend;
};

TEST_F(OverlayTest, HiddenCanvasDrawsNothingAndShowingItDrawsAgain) {
    Canvas& c = MakeCanvas("hud");
    MakeImage(c.object());
    c.object().AddComponent<UiText>().text = "";  // empty text adds nothing
    Build();
    EXPECT_EQ(Quads(), 1u);
    EXPECT_EQ(backend.lastFrame().drawCalls, 1);
    c.Hide();
    Build();
    EXPECT_EQ(Quads(), 0u);
    // An empty list must cost no draw call at all, not an empty one.
    EXPECT_EQ(backend.lastFrame().drawCalls, 0);
    c.Show();
    Build();
    EXPECT_EQ(Quads(), 1u);
}

// The expected counts run 1, 1, 2, 1, 2. A builder that held on to the canvases of an earlier
// frame would miss the new ones or still draw the destroyed one.
TEST_F(OverlayTest, CanvasesThatComeAndGoBetweenFramesAreDrawnWhileTheyExist) {
    Canvas& first = MakeCanvas("first");
    MakeImage(first.object());
    Build();
    EXPECT_EQ(Quads(), 1u);
    // One made on an inactive object shows once the object is activated.
    Object& later = world.CreateObject("later");
    later.SetActive(false);
    later.AddComponent<Canvas>();
    MakeImage(later);
    Build();
    EXPECT_EQ(Quads(), 1u);
    later.SetActive(true);
    Build();
    EXPECT_EQ(Quads(), 2u);
    // The image goes with its canvas, which leaves the one under "later". The reference named
    // first is not used after this.
    world.DestroyNow(first.object());
    Build();
    EXPECT_EQ(Quads(), 1u);
    MakeImage(MakeCanvas("third").object());
    Build();
    EXPECT_EQ(Quads(), 2u);
}

TEST_F(OverlayTest, NestedCanvasFollowsTheCanvasAboveIt) {
    Canvas& outer = MakeCanvas("outer");
    Object& innerObj = world.CreateObject("inner", &outer.object());
    // The inner canvas is never hidden itself, so the empty result further down can come only from
    // the one above it.
    innerObj.AddComponent<Canvas>();
    MakeImage(innerObj);
    Build();
    EXPECT_EQ(Quads(), 1u);
    outer.Hide();
    Build();
    EXPECT_EQ(Quads(), 0u);
}

TEST_F(OverlayTest, CanvasesDrawInSortOrderAndElementsInHierarchyOrder) {
    // The canvas with the higher order is made first, so drawing in creation order would put red
    // at the front of the list and fail.
    Canvas& top = MakeCanvas("top", 5);
    Canvas& bottom = MakeCanvas("bottom", -1);
    MakeImage(top.object()).color = Color(1, 0, 0);
    UiImage& first = MakeImage(bottom.object());
    first.color = Color(0, 1, 0);
    MakeImage(first.object()).color = Color(0, 0, 1);  // child after parent
    Build();
    ASSERT_EQ(Quads(), 3u);
    // Quad q starts at vertex 4q, so 0, 4 and 8 are the first corners of the three quads: the
    // green parent, its blue child, then red from the canvas with order 5.
    EXPECT_EQ(list.overlayVertices[0].color, Vec4(0, 1, 0, 1));
    EXPECT_EQ(list.overlayVertices[4].color, Vec4(0, 0, 1, 1));
    EXPECT_EQ(list.overlayVertices[8].color, Vec4(1, 0, 0, 1));
    EXPECT_EQ(backend.lastFrame().drawCalls, 1);  // all on the shared atlas
}

TEST_F(OverlayTest, FillAmountIsClampedAndCutsTheImage) {
    struct Case { float set; float kept; };
    // NaN compares false with everything, so a clamp made of plain comparisons may let it through.
    // It has to end as 0, like a negative amount.
    for (Case c : {Case{0.25f, 0.25f}, Case{1.25f, 1.0f}, Case{-0.5f, 0.0f}, Case{std::nanf(""), 0.0f}}) {
        UiImage img;
        img.SetFillAmount(c.set);
        EXPECT_FLOAT_EQ(img.fillAmount(), c.kept) << c.set;
    }
    Canvas& canvas = MakeCanvas("hud");
    UiImage& bar = MakeImage(canvas.object(), Vec2(200, 20));
    bar.fillMode = FillMode::horizontal;
    bar.SetFillAmount(0.25f);
    Build();
    ASSERT_EQ(Quads(), 1u);
    EXPECT_NEAR(Lo(0).x, 170.0f, 1e-3);   // centred 200 wide on a 540 screen: 170..370
    EXPECT_NEAR(Hi(0).x, 220.0f, 1e-3);   // a quarter of it, from the left
    // Filling from the end keeps the right edge at 370 and moves the left one: a quarter of 200 is
    // 50, so the quad starts at 320.
    bar.fillOrigin = FillOrigin::end;
    Build();
    EXPECT_NEAR(Lo(0).x, 320.0f, 1e-3);
    EXPECT_NEAR(Hi(0).x, 370.0f, 1e-3);
    // Nothing filled means no quad, rather than one of zero width.
    bar.SetFillAmount(0.0f);
    Build();
    EXPECT_EQ(Quads(), 0u);
}

struct AspectCase {
    int w, h;
};

TEST_F(OverlayTest, AnchoredElementsKeepTheirPlaceOnScreensOfAnyAspect) {
    // Reference 540 x 960, scaled by width: a top-right badge 20 px in from both edges, a
    // bottom-centre button 80 px up, a full-width bar.
    const AspectCase cases[] = {{540, 960}, {1080, 1920}, {720, 1600}, {1080, 2400}, {600, 800}};
    for (AspectCase c : cases) {
        World w;
        // The size is set before the canvas and its elements exist, so they are laid out for this
        // screen when activated, and the checks below need no Build. A fresh World for each case
        // keeps one screen from affecting the next.
        w.Service<Screen>().SetSize(c.w, c.h);
        Object& root = w.CreateObject("hud");
        root.AddComponent<Canvas>();
        auto make = [&](Vec2 anchor, Vec2 pivot, Vec2 offset, Vec2 size, bool stretch = false) -> UiRect& {
            return MakeRectIn(w, root, anchor, pivot, offset, size, stretch);
        };
        UiRect& badge = make(Vec2(1, 1), Vec2(1, 1), Vec2(-20, -20), Vec2(100, 50));
        UiRect& button = make(Vec2(0.5f, 0), Vec2(0.5f, 0), Vec2(0, 80), Vec2(200, 60));
        // With stretching on, size.x is added to the full width instead of being the width. -40
        // leaves the bar 40 reference pixels short of the screen: 1080 - 80 = 1000 on a 1080 wide
        // one.
        UiRect& bar = make(Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(0, 0), Vec2(-40, 30), true);
        float s = float(c.w) / 540.0f;
        // The transform sits at the pivot, which for the badge is its top-right corner. On 720 x
        // 1600 the scale is 1.333, so the corner is expected at about (693.3, 1573.3).
        Vec3 p = badge.transform().position();
        EXPECT_NEAR(p.x, float(c.w) - 20 * s, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(p.y, float(c.h) - 20 * s, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(badge.pixelSize().x, 100 * s, 1e-3);
        EXPECT_NEAR(button.transform().position().x, float(c.w) * 0.5f, 1e-3);
        EXPECT_NEAR(button.transform().position().y, 80 * s, 1e-3);
        EXPECT_NEAR(bar.pixelSize().x, float(c.w) - 40 * s, 1e-3);
        EXPECT_NEAR(bar.transform().position().y, float(c.h), 1e-3);
    }
}

TEST_F(OverlayTest, MatchHeightScalesByTheScreenHeight) {
    world.Service<Screen>().SetSize(1080, 2400);
    Canvas& c = MakeCanvas("hud");
    c.matchHeight = 1.0f;
    // Width alone would give 1080 / 540 = 2; with matchHeight at 1 the height decides, giving 2.5.
    EXPECT_NEAR(c.ScaleFor(Vec2(1080, 2400)), 2400.0f / 960.0f, 1e-5);
    c.matchHeight = 0.5f;
    // Halfway is the geometric mean of the two scales, about 2.236. The arithmetic mean, 2.25,
    // falls outside the tolerance.
    EXPECT_NEAR(c.ScaleFor(Vec2(1080, 2400)), std::sqrt(2.0f * 2.5f), 1e-5);
}

TEST_F(OverlayTest, CodeMovedElementsKeepTheirPlaceAndFollowAScreenChange) {
    Canvas& c = MakeCanvas("hud");
    UiRect& icon = MakeRect(c.object(), Vec2(0, 0), Vec2(0.5f), Vec2(100, 100), Vec2(40, 40));
    EXPECT_EQ(icon.transform().position(), Vec3(100, 100, 0));
    icon.transform().SetPosition(Vec3(300, 500, 0));  // a tween or the game placed it
    Build();
    EXPECT_EQ(icon.transform().position(), Vec3(300, 500, 0));
    Build(1080, 1920);  // twice the size: the position scales about its anchor
    // The anchor is the screen's origin, so scaling about it is plain doubling. Going back to the
    // authored offset of 100 would give 200 here instead of 600.
    EXPECT_NEAR(icon.transform().position().x, 600.0f, 1e-3);
    EXPECT_NEAR(icon.transform().position().y, 1000.0f, 1e-3);
}

// Layout runs only when something changed: these are the changes it must not miss.
TEST_F(OverlayTest, LayoutFollowsWhatChangesAndOnlyThat) {
    Canvas& c = MakeCanvas("hud");
    UiRect& badge = MakeRect(c.object(), Vec2(1, 1), Vec2(1, 1), Vec2(-20, -20), Vec2(100, 50));
    UiRect& hidden = MakeRect(c.object(), Vec2(1, 0), Vec2(1, 0), Vec2(-10, 10), Vec2(60, 60));
    hidden.object().SetActive(false);
    Build(1080, 1920);
    // The badge hangs from the right edge, and its offset of -20 doubles with the scale of 2.
    EXPECT_NEAR(badge.transform().position().x, 1080 - 40, 1e-3) << "a screen change lays out again";

    // The element missed the layout for the larger screen, so activation has to place it again;
    // its old position was worked out for scale 1.
    hidden.object().SetActive(true);  // inactive through the screen change
    Build(1080, 1920);
    EXPECT_NEAR(hidden.transform().position().x, 1080 - 20, 1e-3) << "placed for the screen it comes back to";
    EXPECT_NEAR(hidden.pixelSize().x, 120, 1e-3);

    badge.size = Vec2(200, 50);  // a field edited by code: nothing to notice it until asked
    Build(1080, 1920);
    // This 200 is the old width of 100 at scale 2, not the newly written size, which shows that
    // the edit has not been picked up yet.
    EXPECT_NEAR(badge.pixelSize().x, 200, 1e-3);
    world.Service<UiSystem>().Invalidate();
    Build(1080, 1920);
    // After Invalidate the new size counts: 200 at scale 2.
    EXPECT_NEAR(badge.pixelSize().x, 400, 1e-3);

    Canvas& late = MakeCanvas("late");
    // No Build follows the creation, so the offset of 10 must already be scaled by the size of the
    // last screen built, 1080 x 1920, to land on 20.
    UiRect& first = MakeRect(late.object(), Vec2(0, 0), Vec2(0, 0), Vec2(10, 10), Vec2(10, 10));
    EXPECT_NEAR(first.transform().position().x, 20, 1e-3) << "a new canvas's element is placed for the screen";
}

TEST_F(OverlayTest, TextDrawsOneQuadPerVisibleGlyphInsideItsRectangle) {
    Canvas& c = MakeCanvas("hud");
    UiRect& r = MakeRect(c.object(), Vec2(0.5f), Vec2(0.5f), Vec2(0.0f), Vec2(300, 100));
    UiText& t = r.object().AddComponent<UiText>();
    t.text = "Level 1\nCompleted";
    Build();
    // "Level" and "1" give 6 glyphs and "Completed" gives 9.
    ASSERT_EQ(Quads(), 15u);  // the space and the line break draw nothing
    // A 300 wide rectangle centred on 540 runs from 120 to 420, and no glyph may reach either
    // edge.
    for (std::size_t q = 0; q < Quads(); ++q) {
        EXPECT_GT(Lo(q).x, 120.0f);
        EXPECT_LT(Hi(q).x, 420.0f);
    }
    // Zero alpha drops the glyphs from the list instead of adding invisible quads.
    t.SetColor(Color(1, 1, 1, 0));
    Build();
    EXPECT_EQ(Quads(), 0u);
}

// ---- buttons ----

class Counter : public Component {
public:
    int hits = 0;
    // Buttons reach this by the name "Counter.Hit", which ButtonTest registers, so hits shows
    // whether a click got through to its bound target.
    void Hit() { ++hits; }
};

// Clicks travel the whole way: the scripted pointer feeds Input, RunFrame processes the press and
// release, and the button calls its bound operation on the counter. Tests compare the button's own
// clicks() with the counter's hits to see how far a click went.
class ButtonTest : public OverlayTest {
protected:
    void SetUp() override {
        // The method table is global and outlives the test, so this runs again for each one and
        // has to tolerate repetition.
        UiMethods::Global().Register<Counter>("Counter", "Hit", &Counter::Hit);
        world.Service<Input>().SetSource(&pointer);
        canvas = &MakeCanvas("screen");
        counter = &world.CreateObject("target").AddComponent<Counter>();
    }
    UiButton& MakeButton(Vec2 offset, Vec2 size = Vec2(100, 100)) {
        // Anchor and pivot are both the bottom-left corner, so offset is that corner in pixels at
        // scale 1. A button at (100, 100) with the default size covers 100 to 200 on both axes.
        UiRect& r = MakeRect(canvas->object(), Vec2(0, 0), Vec2(0, 0), offset, size);
        UiButton& b = r.object().AddComponent<UiButton>();
        UiAction a;
        // The target is held through a handle, not a pointer, so that a click can find out that
        // the object has been destroyed.
        a.target = ObjectHandle(counter->object());
        a.call.name = "Counter.Hit";
        b.onClick.push_back(a);
        return b;
    }
    // The press and the release fall in separate frames at the same point, giving the button one
    // whole click to judge.
    void PressAndRelease(Vec2 at) {
        pointer.MoveTo(at);
        pointer.Press();
        RunFrame(world, 1.0f / 60.0f);
        pointer.Release();
        RunFrame(world, 1.0f / 60.0f);
    }

    ScriptedPointer pointer;
    Canvas* canvas = nullptr;
    Counter* counter = nullptr;
};

TEST_F(ButtonTest, ReleaseInsideClicksAndOutsideDoesNot) {
    UiButton& b = MakeButton(Vec2(100, 100));
    PressAndRelease(Vec2(150, 150));
    EXPECT_EQ(counter->hits, 1);
    // The button spans 100 to 200 in x, so 250 is well to its right and 99 is one pixel short of
    // its left edge.
    PressAndRelease(Vec2(250, 150));
    PressAndRelease(Vec2(99, 150));
    EXPECT_EQ(counter->hits, 1);
    pointer.MoveTo(Vec2(150, 150));
    pointer.Press();
    RunFrame(world, 1.0f / 60.0f);
    RunFrame(world, 1.0f / 60.0f);  // held: no click yet
    EXPECT_EQ(counter->hits, 1);
    pointer.Release();
    RunFrame(world, 1.0f / 60.0f);
    EXPECT_EQ(counter->hits, 2);
    EXPECT_EQ(b.clicks(), 2);
}

TEST_F(ButtonTest, HiddenCanvasDisabledOrNonInteractableButtonsIgnoreClicks) {
    UiButton& b = MakeButton(Vec2(100, 100));
    canvas->Hide();
    PressAndRelease(Vec2(150, 150));
    // Each obstacle is lifted before the next is set up, so every attempt is blocked for one
    // reason alone and the single check at the end covers all three.
    canvas->Show();
    b.interactable = false;
    PressAndRelease(Vec2(150, 150));
    b.interactable = true;
    b.SetEnabled(false);
    PressAndRelease(Vec2(150, 150));
    EXPECT_EQ(counter->hits, 0);
}

TEST_F(ButtonTest, OnlyTheTopmostButtonUnderThePointerIsClicked) {
    UiButton& under = MakeButton(Vec2(100, 100));
    Canvas& above = MakeCanvas("popup", 10);
    UiRect& r = MakeRect(above.object(), Vec2(0, 0), Vec2(0, 0), Vec2(120, 120), Vec2(100, 100));
    // This button has no action bound, yet it must still take the click and keep it from the one
    // below. They overlap from 120 to 200, and its canvas is on top with order 10.
    UiButton& over = r.object().AddComponent<UiButton>();
    PressAndRelease(Vec2(150, 150));
    EXPECT_EQ(over.clicks(), 1);
    EXPECT_EQ(under.clicks(), 0);
    PressAndRelease(Vec2(105, 105));  // only the lower one is there
    EXPECT_EQ(under.clicks(), 1);
}

TEST_F(ButtonTest, ContainsFollowsTheButtonsTransform) {
    UiButton& b = MakeButton(Vec2(100, 100), Vec2(100, 20));
    EXPECT_TRUE(b.Contains(Vec2(190, 110)));
    b.transform().SetRotation(math::Euler(0, 0, 90));  // x turns onto y about the pivot (100, 100)
    EXPECT_FALSE(b.Contains(Vec2(190, 110)));
    // After the quarter turn the 100 x 20 rectangle stands upright, covering x 80 to 100 and y 100
    // to 200. (90, 190) is therefore inside and (110, 190) is not.
    EXPECT_TRUE(b.Contains(Vec2(90, 190)));
    EXPECT_FALSE(b.Contains(Vec2(110, 190)));
    // The first component is w, so this is the identity rotation and the rectangle lies flat
    // again.
    b.transform().SetRotation(Quat(1, 0, 0, 0));
    // Scaling works from the pivot at x = 100, so the right edge moves from 200 to 300 and 290
    // falls inside.
    b.transform().SetLocalScale(Vec3(2, 1, 1));  // scaled: the rectangle grows with it
    EXPECT_TRUE(b.Contains(Vec2(290, 110)));
}

// ---- bindings in content ----

struct Capture : LoadContext {
    std::vector<std::string> errors;
    // Messages are kept for the test to read. The other overrides do nothing or find nothing, as
    // these tests look at the errors alone.
    void Error(const std::string& m) override { errors.push_back(m); }
    void PushField(std::string) override {}
    void PopField() override {}
    void ResolveLater(std::string, std::function<std::string(Object*)>) override {}
    const Object* FindTemplate(std::string_view) override { return nullptr; }
    const Object* FindAsset(std::string_view) override { return nullptr; }
};

TEST_F(ButtonTest, BindingToAnUnregisteredOperationIsALoadError) {
    Capture ctx;
    UiCall call;
    // Loading checks the name against the registered operations, so this passes only because SetUp
    // registered Counter.Hit.
    EXPECT_TRUE(FieldTraits<UiCall>::Load(call, Json("Counter.Hit"), ctx));
    EXPECT_EQ(call.name, "Counter.Hit");
    EXPECT_FALSE(FieldTraits<UiCall>::Load(call, Json("Counter.Miss"), ctx));
    // A number cannot name an operation, and it must be reported as well, which makes the second
    // error.
    EXPECT_FALSE(FieldTraits<UiCall>::Load(call, Json(3), ctx));
    ASSERT_EQ(ctx.errors.size(), 2u);
    EXPECT_NE(ctx.errors[0].find("'Counter.Miss'"), std::string::npos);
    EXPECT_NE(ctx.errors[0].find("Counter.Hit"), std::string::npos);  // lists what exists
}

TEST_F(ButtonTest, ClickOnAVanishedTargetIsSkipped) {
    UiButton& b = MakeButton(Vec2(100, 100));
    // The counter pointer is dead from here on, so the test can look only at the button.
    world.DestroyNow(counter->object());
    b.Click();  // warns, does not crash
    // The click itself still counts, though its action had no target to run on.
    EXPECT_EQ(b.clicks(), 1);
}

}  // namespace
}  // namespace engine

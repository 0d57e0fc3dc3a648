/*
 * Places overlay elements in screen pixels and turns pointer releases into clicks. Creating a
 * canvas or element places it at once, while other comings and goings only set dirty_, which
 * Layout() answers at the next Input phase by walking down from each outermost canvas. A parent's
 * rectangle is settled before its children's, because Place() derives a child from its parent's
 * size, pivot and scale. What Place() stores in the UiRect is the baseline for its next shift. Hit
 * testing waits for the Physics phase, so it works on positions already laid out.
 */
#include "engine/ui/UiSystem.h"

#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiRect.h"

#include <algorithm>

namespace engine {

bool Canvas::visible() const {
    if (!isActiveAndEnabled()) return false;
    // An enclosing canvas that is switched off hides the nested one too, though the nested
    // component itself stays enabled.
    for (Object* o = object().parent(); o; o = o->parent())
        if (Canvas* c = o->GetComponent<Canvas>(); c && !c->enabled()) return false;
    return true;
}

float Canvas::ScaleFor(Vec2 screen) const {
    float w = screen.x / std::max(referenceSize.x, 1.0f);
    float h = screen.y / std::max(referenceSize.y, 1.0f);
    float t = math::Clamp01(matchHeight);
    // Blending logarithms gives a geometric mean: ratios 2 and 0.5 with matchHeight 0.5 give scale
    // 1, where a plain average would give 1.25.
    return std::exp(std::log(w) * (1.0f - t) + std::log(h) * t);
}

void Canvas::OnCreate() {
    UiSystem& ui = world().Service<UiSystem>();
    ui.Invalidate();
    ui.LayoutCanvas(*this);
}

namespace {
void InvalidateLayout(World& world) {
    if (UiSystem* ui = world.FindService<UiSystem>()) ui->Invalidate();
}
}  // namespace

void Canvas::OnEnable() { InvalidateLayout(world()); }
void Canvas::OnDisable() { InvalidateLayout(world()); }
void Canvas::OnDestroy() { InvalidateLayout(world()); }

void UiRect::OnCreate() { world().Service<UiSystem>().LayoutElement(*this); }
void UiRect::OnEnable() { InvalidateLayout(world()); }
void UiRect::OnDisable() { InvalidateLayout(world()); }

bool UiSystem::IsCanvas(const Object& o) { return FirstOf<Canvas>(o) != nullptr; }

void UiSystem::OnPhase(FramePhase phase) {
    if (phase == FramePhase::Input) {
        Layout();
    } else if (phase == FramePhase::Physics) {
        // A press that begins on a button is the button's: the game does not see it (the
        // level does not start under the settings button). Releases click wherever they began.
        Input* in = world_.FindService<Input>();
        if (!in) return;
        if (in->wentDown() && ButtonAt(in->position())) in->ClaimPress();
        if (in->released() || in->claimedRelease())
            if (UiButton* b = ButtonAt(in->position())) b->Click();
    }
}

const std::vector<Canvas*>& UiSystem::CanvasesInOrder() {
    ordered_.clear();
    world_.ForEach<Canvas>(true, [&](Canvas& c) { ordered_.push_back(&c); });
    // Stable, so canvases with equal sortOrder keep the order in which they were visited.
    std::stable_sort(ordered_.begin(), ordered_.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return ordered_;
}

void UiSystem::PlaceCanvas(Canvas& canvas) {
    Transform& t = canvas.transform();
    if (t.position() != Vec3(0.0f)) t.SetPosition(Vec3(0.0f));
    if (t.rotation() != Quat(1, 0, 0, 0)) t.SetRotation(Quat(1, 0, 0, 0));
    if (t.localScale() != Vec3(1.0f)) t.SetLocalScale(Vec3(1.0f));
}

UiSystem::ParentRect UiSystem::RectOf(Object& o) {
    Screen& screen = world_.Service<Screen>();
    if (Canvas* c = FirstOf<Canvas>(o)) {
        PlaceCanvas(*c);
        // Pivot (0,0) makes children's local positions count from the screen's bottom-left: at
        // 1920 by 1080, anchor (0.5,0.5) lands on (960,540).
        return {screen.size(), Vec2(0.0f), c->ScaleFor(screen.size())};
    }
    ParentRect up = o.parent() ? RectOf(*o.parent()) : ParentRect{};
    if (UiRect* r = FirstOf<UiRect>(o)) {
        // An ancestor not yet placed is placed first, so a child created before it still gets a
        // real parent size.
        if (!r->laidOut_) Place(*r, up);
        return {r->pixelSize_, r->pivot, r->scale_};
    }
    return {Vec2(0.0f), Vec2(0.5f), up.scale};
}

void UiSystem::Place(UiRect& r, const ParentRect& parent) {
    float s = parent.scale;
    Vec2 anchor = r.anchor;
    Vec2 size = r.size * s;
    if (r.stretchWidth) { anchor.x = 0.5f; size.x = parent.size.x + r.size.x * s; }
    if (r.stretchHeight) { anchor.y = 0.5f; size.y = parent.size.y + r.size.y * s; }
    // A negative margin wider than the parent would otherwise leave a negative size.
    size = glm::max(size, Vec2(0.0f));
    // Local positions count from the parent's pivot, so the anchor must too: a parent of 800 by
    // 600 with pivot (0.5,0.5) and anchor (1,1) gives (400,300).
    Vec2 point = (anchor - parent.pivot) * parent.size;
    Transform& t = r.transform();
    Vec3 local = t.localPosition();
    if (!r.laidOut_) {
        Vec2 p = point + r.offset * s;
        t.SetLocalPosition(Vec3(p, local.z));
    } else if (point != r.anchorPoint_ || s != r.scale_) {
        // Keep the element where it was relative to its anchor, scaled with the canvas.
        Vec2 rel = (Vec2(local) - r.anchorPoint_) * (s / std::max(r.scale_, 1e-6f));
        // If the scale drops from 2 to 1 and the anchor point moves from 400 to 200, an element at
        // 420 has its distance of 20 halved and lands at 210.
        t.SetLocalPosition(Vec3(point + rel, local.z));
    }
    // Stored last, since the comparisons above need the previous values.
    r.laidOut_ = true;
    r.anchorPoint_ = point;
    r.scale_ = s;
    r.pixelSize_ = size;
}

void UiSystem::LayoutElement(UiRect& rect) {
    if (FirstOf<Canvas>(rect.object())) return;  // a canvas's own rectangle is the screen
    Object* parent = rect.object().parent();
    Place(rect, parent ? RectOf(*parent) : ParentRect{});
}

void UiSystem::LayoutTree(Object& o, const ParentRect& parent) {
    for (Object* child : o.children()) {
        // Inactive subtrees keep their old placement until a later layout finds them active.
        if (child->destroyed() || !child->activeSelf()) continue;
        ParentRect mine{Vec2(0.0f), Vec2(0.5f), parent.scale};
        if (FirstOf<Canvas>(*child)) {
            mine = RectOf(*child);
        } else if (UiRect* r = FirstOf<UiRect>(*child)) {
            Place(*r, parent);
            mine = {r->pixelSize_, r->pivot, r->scale_};
        }
        LayoutTree(*child, mine);
    }
}

void UiSystem::LayoutCanvas(Canvas& canvas) {
    Object& o = canvas.object();
    if (o.parent() && o.parent()->GetComponentInParent<Canvas>(true)) return;  // nested
    LayoutTree(o, RectOf(o));
}

void UiSystem::Layout() {
    const Vec2 screen = world_.Service<Screen>().size();
    if (!dirty_ && screen == laidOutFor_) return;
    // Cleared before the walk, so an Invalidate() made during it holds for the next call.
    dirty_ = false;
    laidOutFor_ = screen;
    world_.ForEach<Canvas>(false, [&](Canvas& c) {
        if (c.object().parent() && c.object().parent()->GetComponentInParent<Canvas>(true)) return;  // nested
        LayoutTree(c.object(), RectOf(c.object()));
    });
}

UiButton* UiSystem::ButtonAt(Vec2 p) {
    // Copied, because another call to CanvasesInOrder() refills the shared list.
    std::vector<Canvas*> canvases = CanvasesInOrder();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* c = *it;
        if (!c->visible()) continue;
        // Hierarchy order below this canvas, excluding nested canvases; the last hit wins.
        UiButton* hit = nullptr;
        // A button that is disabled or not interactable is no hit, so one beneath it can still be
        // clicked.
        ForEachOnCanvas(c->object(), [&](Object& o) {
            UiButton* b = o.GetComponent<UiButton>();
            if (b && b->enabled() && b->interactable && b->Contains(p)) hit = b;
        });
        if (hit) return hit;
    }
    return nullptr;
}

}  // namespace engine

/*
 * Creates tweens, advances them once per frame and writes their values to objects or setters. A
 * creation method fills a pool record through Allocate and returns a handle to it; in the Tweens
 * phase Advance walks the run order, Step turns elapsed time into eased progress and Apply writes
 * the result. Stopping merely marks a record, and Advance alone releases slots, so setters and
 * callbacks can start or stop tweens during the walk. Start values are captured when the delay
 * ends, not at creation.
 */
#include "engine/anim/TweenSystem.h"

#include "engine/anim/TweenPool.h"
#include "engine/scene/Object.h"

#include <algorithm>
#include <cmath>

namespace engine {

using detail::TweenKind;
using detail::TweenRecord;

namespace {

// Interpolations that land exactly on their ends, so a finished tween leaves exact values.
Vec3 Mix(const Vec3& a, const Vec3& b, float f) {
    if (f == 0.0f) return a;
    if (f == 1.0f) return b;
    return a + (b - a) * f;
}
float Mix(float a, float b, float f) {
    if (f == 0.0f) return a;
    if (f == 1.0f) return b;
    return a + (b - a) * f;
}
// Spherical along the shorter arc; extrapolates for overshooting easings.
Quat Mix(const Quat& a, const Quat& b, float f) {
    if (f == 0.0f) return a;
    if (f == 1.0f) return b;
    // b and -b are the same rotation; a negative dot product means b as given lies the longer way
    // round.
    return glm::normalize(glm::slerp(a, glm::dot(a, b) < 0.0f ? -b : b, f));
}

// Height factor (0..1) of `count` parabolic arcs spread over progress 0..1.
float JumpArc(float progress, int count) {
    // Overshooting easings leave 0..1, and there the object stays on the straight line without any
    // arc height.
    if (progress <= 0.0f || progress >= 1.0f) return 0.0f;
    float x = progress * static_cast<float>(count);
    // Position within the current arc. With 2 arcs, progress 0.25 gives s = 0.5 and full height,
    // and progress 0.5 gives s = 0, the landing between them.
    float s = x - std::floor(x);
    return 4.0f * s * (1.0f - s);
}

}  // namespace

// The pool is shared so that handles can hold weak references to it and notice when it is gone.
TweenSystem::TweenSystem(World& world) : world_(world), pool_(std::make_shared<detail::TweenPool>()) {}

TweenSystem::~TweenSystem() = default;

void TweenSystem::OnPhase(FramePhase phase) {
    if (phase != FramePhase::Tweens) return;
    const Time& t = world_.time();
    Advance(t.deltaTime, t.unscaledDeltaTime);
}

// Takes a free slot or appends one, resets it and queues it to run. During an advance the index
// goes to incoming_, because order_ is being walked and compacted; the new tween then takes its
// first step in the next advance. The reference stays valid while further tweens are added, since
// the pool is a deque.
TweenRecord& TweenSystem::Allocate(TweenKind kind, ObjectHandle target, float duration, uint32_t& index) {
    auto& pool = *pool_;
    if (!pool.freeSlots.empty()) {
        index = pool.freeSlots.back();
        pool.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(pool.slots.size());
        pool.slots.emplace_back();
    }
    TweenRecord& r = pool.slots[index];
    // The generation must survive the reset, or old handles to this slot would match the new
    // tween.
    uint32_t generation = r.generation;
    r = TweenRecord{};
    r.generation = generation;
    r.live = true;
    r.kind = kind;
    r.target = target;
    r.duration = std::max(duration, 0.0f);
    (advancing_ ? incoming_ : order_).push_back(index);
    return r;
}

TweenHandle TweenSystem::HandleFor(uint32_t index) const {
    return TweenHandle(pool_, index, pool_->slots[index].generation);
}

// The start position is not read here but in Capture, so a delayed move sets off from wherever the
// object is by then.
TweenHandle TweenSystem::Move(Object& target, const Vec3& to, float duration) {
    uint32_t i;
    Allocate(TweenKind::Move, target, duration, i).to = to;
    return HandleFor(i);
}

TweenHandle TweenSystem::MoveLocal(Object& target, const Vec3& to, float duration) {
    uint32_t i;
    Allocate(TweenKind::MoveLocal, target, duration, i).to = to;
    return HandleFor(i);
}

TweenHandle TweenSystem::Jump(Object& target, const Vec3& to, float height, int count, float duration) {
    uint32_t i;
    TweenRecord& r = Allocate(TweenKind::Jump, target, duration, i);
    r.to = to;
    r.height = height;
    r.count = std::max(count, 1);
    return HandleFor(i);
}

TweenHandle TweenSystem::Rotate(Object& target, const Quat& to, float duration) {
    uint32_t i;
    Allocate(TweenKind::Rotate, target, duration, i).qTo = glm::normalize(to);
    return HandleFor(i);
}

TweenHandle TweenSystem::RotateLocal(Object& target, const Quat& to, float duration) {
    uint32_t i;
    Allocate(TweenKind::RotateLocal, target, duration, i).qTo = glm::normalize(to);
    return HandleFor(i);
}

TweenHandle TweenSystem::Scale(Object& target, const Vec3& to, float duration) {
    uint32_t i;
    Allocate(TweenKind::Scale, target, duration, i).to = to;
    return HandleFor(i);
}

TweenHandle TweenSystem::MoveBy(Object& target, const Vec3& worldDelta, float duration) {
    uint32_t i;
    Allocate(TweenKind::MoveBy, target, duration, i).to = worldDelta;
    return HandleFor(i);
}

TweenHandle TweenSystem::MoveLocalBy(Object& target, const Vec3& localDelta, float duration) {
    uint32_t i;
    Allocate(TweenKind::MoveLocalBy, target, duration, i).to = localDelta;
    return HandleFor(i);
}

// The angle is added in steps, so 720 degrees makes two full turns, whereas Rotate takes the
// shorter arc to its goal.
TweenHandle TweenSystem::RotateBy(Object& target, const Vec3& worldAxis, float degrees, float duration) {
    uint32_t i;
    TweenRecord& r = Allocate(TweenKind::RotateBy, target, duration, i);
    r.to = math::SafeNormalize(worldAxis);
    r.degrees = degrees;
    return HandleFor(i);
}

TweenHandle TweenSystem::RotateLocalBy(Object& target, const Vec3& localAxis, float degrees, float duration) {
    uint32_t i;
    TweenRecord& r = Allocate(TweenKind::RotateLocalBy, target, duration, i);
    r.to = math::SafeNormalize(localAxis);
    r.degrees = degrees;
    return HandleFor(i);
}

TweenHandle TweenSystem::Float(float from, float to, float duration, std::function<void(float)> setter,
                               ObjectHandle owner) {
    bool bound = static_cast<bool>(owner);
    uint32_t i;
    TweenRecord& r = Allocate(TweenKind::Float, owner, duration, i);
    // Remembered separately, because an empty target alone could not tell a tween without an owner
    // from one whose owner has been destroyed.
    r.needsTarget = bound;
    r.floatFrom = from;
    r.floatTo = to;
    r.setter = std::move(setter);
    return HandleFor(i);
}

// Also stops float tweens owned by the object. The slots are only marked, since order_ or
// incoming_ still lists their indices.
void TweenSystem::StopAllOf(const Object& target) {
    ObjectHandle h(target);
    for (TweenRecord& r : pool_->slots)
        if (r.live && !r.stopped && r.needsTarget && r.target == h) {
            r.stopped = true;
            ++r.generation;
        }
}

void TweenSystem::StopAll() {
    for (TweenRecord& r : pool_->slots)
        if (r.live && !r.stopped) {
            r.stopped = true;
            ++r.generation;
        }
}

std::size_t TweenSystem::RunningCount() const {
    std::size_t n = 0;
    // Tweens waiting out their delay count as well.
    for (const TweenRecord& r : pool_->slots) n += r.live && !r.stopped;
    return n;
}

// Returns the slot to the free list and drops the closures with whatever they captured. The caller
// must also leave the index out of order_, or a reused slot would be listed twice.
void TweenSystem::Release(uint32_t index) {
    TweenRecord& r = pool_->slots[index];
    // A stopped tween had its generation bumped when it was stopped.
    if (!r.stopped) ++r.generation;
    r.live = false;
    r.stopped = false;
    r.setter = nullptr;
    r.onComplete = nullptr;
    r.target = {};
    pool_->freeSlots.push_back(index);
}

// Steps the tweens in order and compacts order_ in place: if the second of three finishes, the
// third moves to position 1 and the list is cut to two. Stopped tweens and those whose target is
// gone are released without a step or a completion callback.
void TweenSystem::Advance(float scaledDelta, float realDelta) {
    advancing_ = true;
    std::size_t kept = 0;
    for (std::size_t k = 0; k < order_.size(); ++k) {
        uint32_t index = order_[k];
        TweenRecord& r = pool_->slots[index];
        if (r.stopped) { Release(index); continue; }
        Object* target = r.target.Get();
        if (r.needsTarget && !target) { Release(index); continue; }
        if (!Step(r, target, r.realTime ? realDelta : scaledDelta)) {
            order_[kept++] = index;
            continue;
        }
        // Completed: free the slot first so the callback sees this tween as finished (and
        // may reuse the slot), then call it. `r` must not be used after the callback. A
        // tween stopped by its own last setter call does not report completion.
        std::function<void()> done = r.stopped ? nullptr : std::move(r.onComplete);
        Release(index);
        if (done) done();
    }
    order_.resize(kept);
    // Appended after the survivors, so tweens keep running in the order they were created.
    order_.insert(order_.end(), incoming_.begin(), incoming_.end());
    incoming_.clear();
    advancing_ = false;
}

// Advances one tween by delta seconds of its own clock and returns true once its last pass is
// done. Unless it is a float tween, target must not be null.
bool TweenSystem::Step(TweenRecord& r, Object* target, float delta) {
    if (!r.started) {
        r.delayLeft -= delta;
        if (r.delayLeft > kTimeSlack) return false;
        // With 0.1 s of delay left and a 0.25 s frame, the tween starts 0.15 s in. The clamp
        // covers a delay that ended early within the slack.
        delta = std::max(-r.delayLeft, 0.0f);  // the part of this frame left after the delay
        r.delayLeft = 0.0f;
        r.started = true;
        Capture(r, target);
    }
    r.elapsed += delta;
    const double duration = r.duration;
    const bool yoyo = r.loopMode == LoopMode::Yoyo;
    // Measured over all passes: 2 loops of 0.5 s end at 1 s. The slack keeps rounding in the
    // summed time from costing an extra frame.
    if (r.loops > 0 && (duration <= 0.0 || r.elapsed + kTimeSlack >= duration * r.loops)) {
        // The last pass ends forward, except an even number of yoyo passes.
        bool backward = yoyo && (r.loops % 2 == 0);
        Apply(r, target, backward ? 0.0f : 1.0f);
        return true;
    }
    if (duration <= 0.0) {  // endless loops of an instant tween: it sits at its end
        Apply(r, target, 1.0f);
        return false;
    }
    // For a yoyo of 2 s passes, 3.5 s elapsed gives passes = 1 and t = 0.75; the odd pass runs
    // backward, so the easing is evaluated at 0.25.
    double passes = std::floor(r.elapsed / duration);
    float t = static_cast<float>((r.elapsed - passes * duration) / duration);
    bool backward = yoyo && std::fmod(passes, 2.0) == 1.0;
    Apply(r, target, ApplyEase(r.ease, backward ? 1.0f - t : t));
    // A setter may have stopped this tween; it is then released in the next advance.
    return false;
}

void TweenSystem::Capture(TweenRecord& r, Object* target) {
    // A float tween without an owner arrives here with no target.
    if (!target) return;
    Transform& t = target->transform();
    switch (r.kind) {
        case TweenKind::Move:
        case TweenKind::Jump: r.from = t.position(); break;
        case TweenKind::MoveLocal: r.from = t.localPosition(); break;
        case TweenKind::Rotate: r.qFrom = t.rotation(); break;
        case TweenKind::RotateLocal: r.qFrom = t.localRotation(); break;
        case TweenKind::Scale: r.from = t.localScale(); break;
        default: break;  // relative kinds and floats need no start value
    }
}

void TweenSystem::Apply(TweenRecord& r, Object* target, float f) {
    // Handled before the transform is fetched, because target may be null for this kind.
    if (r.kind == TweenKind::Float) {
        // The setter may stop this tween or start others; records do not move (see
        // TweenPool) and a slot is only released by Advance, so calling it in place is safe.
        if (r.setter) r.setter(Mix(r.floatFrom, r.floatTo, f));
        return;
    }
    Transform& t = target->transform();
    switch (r.kind) {
        case TweenKind::Move: t.SetPosition(Mix(r.from, r.to, f)); break;
        case TweenKind::MoveLocal: t.SetLocalPosition(Mix(r.from, r.to, f)); break;
        case TweenKind::Jump:
            t.SetPosition(Mix(r.from, r.to, f) + math::kUp * (r.height * JumpArc(f, r.count)));
            break;
        case TweenKind::Rotate: t.SetRotation(Mix(r.qFrom, r.qTo, f)); break;
        case TweenKind::RotateLocal: t.SetLocalRotation(Mix(r.qFrom, r.qTo, f)); break;
        case TweenKind::Scale: t.SetLocalScale(Mix(r.from, r.to, f)); break;
        // Adds just the change since the last call, so other movement of the object is kept: going
        // from 0.3 to 0.5 adds a fifth of the delta. When a loop restarts or runs backward the
        // difference is negative and takes the move back.
        case TweenKind::MoveBy: t.SetPosition(t.position() + r.to * (f - r.applied)); break;
        case TweenKind::MoveLocalBy: t.SetLocalPosition(t.localPosition() + r.to * (f - r.applied)); break;
        case TweenKind::RotateBy:
            // Multiplying on the left turns about a world axis; the local kind multiplies on the
            // right.
            t.SetRotation(math::AngleAxis(r.degrees * (f - r.applied), r.to) * t.rotation());
            break;
        case TweenKind::RotateLocalBy:
            t.SetLocalRotation(t.localRotation() * math::AngleAxis(r.degrees * (f - r.applied), r.to));
            break;
        case TweenKind::Float: break;
    }
    r.applied = f;
}

}  // namespace engine

// Tweens: values of scene objects (or any float) driven from their current value to a target
// over a duration, along an easing curve.
//
// Model: TweenSystem is a world service (world.Service<TweenSystem>()) that advances every
// tween once per frame in FramePhase::Tweens, in the order the tweens were started. A tween
// started before that phase advances in the same frame by the whole frame delta; one started
// during the phase (from a completion callback) first advances in the next frame. Its clock
// runs in scaled seconds (frozen when the time scale is 0) or, if asked, real seconds.
// Life of a tween: it waits out its start delay; then it captures its start values (the
// target's value at that moment, so whatever moved the object during the delay counts) and
// plays for `duration` seconds per pass, `loops` passes, restarting or going back and forth
// (LoopMode). On its last frame it sets the exact end value (the target for a forward final
// pass, the start value after an even number of yoyo passes) and then calls its completion
// callback. The default easing is kDefaultEase, ease-out quadratic.
// Kinds:
//   Move / MoveLocal       world / local position to a point;
//   Jump                   world position to a point along a straight line with the easing,
//                          plus `count` vertical parabolic arcs of `height` (world up) spread
//                          over the eased progress; the end point is reached exactly;
//   Rotate / RotateLocal   world / local rotation to a quaternion (spherical, shortest arc);
//   Scale                  local scale;
//   MoveBy / MoveLocalBy   relative and blendable: adds its delta bit by bit to whatever the
//                          position is, so several of them, and code that moves the object by
//                          steps, can run at once and their effects add up (an absolute tween
//                          or code that sets the position outright still overrides it); a
//                          Restart loop takes its delta back before playing again;
//   RotateBy / RotateLocalBy   relative and blendable rotation by an angle about an axis (world
//                          axis, or an axis of the object's own frame); any angle, including
//                          half and whole turns, turns exactly that way;
//   Float                  calls a setter with values from `from` to `to`; bound to an owner
//                          object, it dies with it.
// A tween whose target (or owner) object has been destroyed is dropped silently, without its
// callback, in the next advance. Several absolute tweens on the same value all run; the one
// started last writes last and wins.
//
// Not here: sequencing several tweens (use a timed sequence, runtime/Sequence.h, or
// completion callbacks), colours, paths, skeletal animation.
#pragma once

#include "engine/anim/TweenHandle.h"
#include "engine/math/Math.h"
#include "engine/scene/Handle.h"
#include "engine/scene/World.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

namespace detail {
struct TweenRecord;
struct TweenPool;
enum class TweenKind : uint8_t;
}  // namespace detail

class TweenSystem : public WorldService {
public:
    explicit TweenSystem(World& world);
    ~TweenSystem() override;

    // Durations are seconds per pass; a duration of 0 (or less) completes in the first
    // advance after the delay.
    TweenHandle Move(Object& target, const Vec3& to, float duration);
    TweenHandle MoveLocal(Object& target, const Vec3& to, float duration);
    // `height` in world units above the straight line at the top of each arc; `count` arcs
    // (at least 1).
    TweenHandle Jump(Object& target, const Vec3& to, float height, int count, float duration);
    TweenHandle Rotate(Object& target, const Quat& to, float duration);
    TweenHandle RotateLocal(Object& target, const Quat& to, float duration);
    TweenHandle Scale(Object& target, const Vec3& to, float duration);
    TweenHandle MoveBy(Object& target, const Vec3& worldDelta, float duration);
    TweenHandle MoveLocalBy(Object& target, const Vec3& localDelta, float duration);
    // `axis` need not be unit length (a zero axis turns nothing); degrees follow the
    // left-hand rule of the engine's coordinates (math::AngleAxis).
    TweenHandle RotateBy(Object& target, const Vec3& worldAxis, float degrees, float duration);
    TweenHandle RotateLocalBy(Object& target, const Vec3& localAxis, float degrees, float duration);
    // `owner` (optional): the tween is dropped once that object is destroyed.
    TweenHandle Float(float from, float to, float duration, std::function<void(float)> setter,
                      ObjectHandle owner = {});

    // Stops every tween of `target` (or owned by it), without callbacks.
    void StopAllOf(const Object& target);
    // Stops every tween.
    void StopAll();
    // Tweens created and not yet completed, stopped or dropped.
    std::size_t RunningCount() const;

    // Advances every tween: scaled ones by `scaledDelta`, real-time ones by `realDelta`.
    // Called by OnPhase(Tweens) with the world's frame deltas; tools may call it directly.
    void Advance(float scaledDelta, float realDelta);

    void OnPhase(FramePhase phase) override;

private:
    // Takes a slot for a new tween and puts it in the run order; fill the record at once
    // (the reference is invalidated by the next allocation).
    detail::TweenRecord& Allocate(detail::TweenKind kind, ObjectHandle target, float duration, uint32_t& index);
    TweenHandle HandleFor(uint32_t index) const;
    // Returns true when the tween has completed in this step.
    bool Step(detail::TweenRecord& r, Object* target, float delta);
    void Capture(detail::TweenRecord& r, Object* target);
    void Apply(detail::TweenRecord& r, Object* target, float progress);
    void Release(uint32_t index);

    World& world_;
    std::shared_ptr<detail::TweenPool> pool_;
    std::vector<uint32_t> order_;     // live slots in start order
    std::vector<uint32_t> incoming_;  // started while advancing; join order_ afterwards
    bool advancing_ = false;
};

}  // namespace engine

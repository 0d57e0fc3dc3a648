// Internal storage of the tween system: one record per tween in a slot table. Only
// TweenSystem and TweenHandle use it; game code never includes this header.
//
// A slot is live from creation until the system releases it. Stopping or finishing a tween
// bumps the slot's generation at once (so handles read as not running), but the slot itself
// is only recycled by the system's next advance, which also removes it from the run order.
#pragma once

#include "engine/anim/TweenHandle.h"
#include "engine/math/Math.h"
#include "engine/scene/Handle.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace engine::detail {

enum class TweenKind : uint8_t {
    Move,           // world position to `to`
    MoveLocal,      // local position to `to`
    Jump,           // world position to `to` plus `count` arcs of `height`
    Rotate,         // world rotation to `qTo`
    RotateLocal,    // local rotation to `qTo`
    Scale,          // local scale to `to`
    MoveBy,         // adds `to` (a world delta) over time
    MoveLocalBy,    // adds `to` (a local delta) over time
    RotateBy,       // turns by `degrees` about the world axis `to`
    RotateLocalBy,  // turns by `degrees` about the local axis `to`
    Float,          // calls `setter` with a value from `floatFrom` to `floatTo`
};

struct TweenRecord {
    uint32_t generation = 1;
    bool live = false;      // slot in use (possibly already stopped, awaiting release)
    bool stopped = false;   // stopped or finished: skip and release on the next advance
    bool started = false;   // the delay is over and the start values are captured
    bool needsTarget = true;  // false only for a float tween without an owner
    TweenKind kind = TweenKind::Move;
    Ease ease = kDefaultEase;
    LoopMode loopMode = LoopMode::Restart;
    bool realTime = false;
    int loops = 1;        // passes; -1 forever
    float duration = 0;   // seconds per pass
    float delayLeft = 0;  // seconds of delay still to wait
    double elapsed = 0;   // seconds since the start (after the delay)
    float applied = 0;    // eased progress already added (relative kinds)

    ObjectHandle target;  // the tweened object, or a float tween's owner
    Vec3 from{0.0f}, to{0.0f};
    Quat qFrom{1, 0, 0, 0}, qTo{1, 0, 0, 0};
    float height = 0;     // jump arc height, world units
    int count = 1;        // jump arcs
    float degrees = 0;    // relative rotation angle
    float floatFrom = 0, floatTo = 0;
    std::function<void(float)> setter;
    std::function<void()> onComplete;
};

struct TweenPool {
    // A deque, so records stay put while a setter or callback running from one of them
    // starts new tweens.
    std::deque<TweenRecord> slots;
    std::vector<uint32_t> freeSlots;

    TweenRecord* Find(uint32_t index, uint32_t generation) {
        if (index >= slots.size()) return nullptr;
        TweenRecord& r = slots[index];
        if (!r.live || r.stopped || r.generation != generation) return nullptr;
        // A tween whose target is gone counts as dropped already, before the next advance
        // releases it.
        return r.needsTarget && !r.target ? nullptr : &r;
    }
};

}  // namespace engine::detail

/*
 * Computes the body pose for each frame from the Animator's parameters and hands it to
 * CharacterRig. Step() reads the triggers, advances the weights, phases and timers held in s_,
 * then builds one pose in layers: stance, run, mud, slide, fall, held state, one-shot move and
 * punch, each blended over the result so far. The pose functions keep no state of their own; the
 * same arguments give the same pose. Offsets are multiplied by the hips' height, so tall and short
 * characters move in proportion.
 */
#include "game/character/PoseDriver.h"

#include "engine/anim/Animator.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/character/CharacterRig.h"

#include <cmath>
#include <initializer_list>

namespace game {

namespace {

using engine::Vec3;
using engine::math::kPi;
constexpr BodySide L = BodySide::left;
constexpr BodySide R = BodySide::right;
constexpr float kTwoPi = 2.0f * kPi;

// Smoothstep: starts and ends with zero slope, so eased moves do not jerk. Smooth(0.25) = 0.0625 ×
// 2.5 = 0.15625. The clamp lets callers pass values outside 0..1.
float Smooth(float x) {
    x = engine::math::Clamp01(x);
    return x * x * (3.0f - 2.0f * x);
}

// A sine that is 0 at t = 0; at 0.4 cycles per second it repeats every 2.5 seconds.
float Wave(float cyclesPerSecond, float t) { return std::sin(kTwoPi * cyclesPerSecond * t); }

// Weight of a one-shot move at normalised time u: fades in over the first `in` and out over
// the last `out` of its length.
float Envelope(float u, float in, float out) {
    // A length of 0 means no fade on that side and avoids the division. With in = 0.15 and out =
    // 0.3, u = 0.85 gives a = 1 and b = Smooth(0.5) = 0.5, so the weight is 0.5.
    float a = in > 0.0f ? Smooth(u / in) : 1.0f;
    float b = out > 0.0f ? Smooth((1.0f - u) / out) : 1.0f;
    return std::min(a, b);
}

// One pose at normalised time u. Sample() needs its keys in rising order of u.
struct Key {
    float u;
    BodyPose pose;
};

// Eases from key to key; holds the first and last keys outside their range.
BodyPose Sample(std::initializer_list<Key> keys, float u) {
    // The list must hold at least one key, because the first is read without a check.
    const Key* prev = keys.begin();
    if (u <= prev->u) return prev->pose;
    for (const Key* k = prev + 1; k != keys.end(); prev = k, ++k) {
        // Here u is already greater than prev->u, so the divisor below is positive even if two
        // keys share a time.
        if (u <= k->u) {
            // Blend() changes the pose it is called on, so it works on a copy and the keys stay as
            // they are.
            BodyPose p = prev->pose;
            return p.Blend(k->pose, Smooth((u - prev->u) / (k->u - prev->u)));
        }
    }
    return prev->pose;
}

// Sets a limb on both sides through a member pointer. Default arguments do not apply through such
// a pointer, so callers spell out the elbow's second angle even when it is 0.
void Both(BodyPose& p, void (BodyPose::*limb)(BodySide, float, float), float a, float b) {
    (p.*limb)(L, a, b);
    (p.*limb)(R, a, b);
}

void Knees(BodyPose& p, float bend) {
    p.Knee(L, bend);
    p.Knee(R, bend);
}

void Arms(BodyPose& p, float forward, float outward, float twist = 0.0f) {
    p.Arm(L, forward, outward, twist);
    p.Arm(R, forward, outward, twist);
}

// ---- looping poses; h is the rig's hips height, the unit of every offset ----

// A brawler's stance: chest out, arms held off the body by the muscles, slow breathing.
BodyPose Idle(float t, float h) {
    float b = Wave(0.4f, t);
    BodyPose p;
    p.euler[BodyPose::spine] = {2.0f + 1.5f * b, 0.0f, 0.0f};
    p.euler[BodyPose::head] = {-3.0f - b, 0.0f, 0.0f};
    Arms(p, 6.0f, 16.0f + 2.0f * b, 10.0f);
    Both(p, &BodyPose::Elbow, 28.0f + 3.0f * b, 0.0f);
    Both(p, &BodyPose::Leg, 3.0f, 6.0f);
    Knees(p, 6.0f);
    // Runs from 0 at b = -1 to -0.024 h at b = 1, so breathing lowers the hips but does not lift
    // them above rest.
    p.hipsOffset.y = -0.012f * h * (1.0f + b);
    return p;
}

// The boss waits in a crab flex that pulses.
BodyPose BossIdle(float t, float h) {
    // Moves the wave from -1..1 to 0..1, so the flex only adds to the base angles.
    float f = 0.5f + 0.5f * Wave(0.6f, t);
    BodyPose p;
    p.euler[BodyPose::spine] = {10.0f + 4.0f * f, 0.0f, 0.0f};
    p.euler[BodyPose::head] = {-12.0f, 0.0f, 0.0f};
    Arms(p, 28.0f, 32.0f + 6.0f * f, 20.0f);
    Both(p, &BodyPose::Elbow, 75.0f + 12.0f * f, 0.0f);
    Both(p, &BodyPose::Leg, 8.0f, 12.0f);
    Knees(p, 18.0f);
    p.hipsOffset.y = -0.05f * h;
    return p;
}

// The run: thighs swing opposite each other, the knee folds while its leg swings forward,
// arms pump against the legs, the torso leans in and counter-turns; the hips are lowest
// when the legs pass each other. amp (0..1) scales the swing.
BodyPose Run(float phase, float amp, float h) {
    // At phase 0 with full amp the thighs are level with each other, the left knee is folded to 90
    // and the right is at 15. A quarter cycle later the left thigh is at 46 and the right at -38.
    float s = std::sin(phase), c = std::cos(phase);
    BodyPose p;
    p.Leg(L, 42.0f * s * amp + 4.0f, 3.0f);
    p.Leg(R, -42.0f * s * amp + 4.0f, 3.0f);
    p.Knee(L, 15.0f + 75.0f * std::max(0.0f, c) * amp);
    p.Knee(R, 15.0f + 75.0f * std::max(0.0f, -c) * amp);
    p.Arm(L, -38.0f * s * amp, 14.0f, 10.0f);
    p.Arm(R, 38.0f * s * amp, 14.0f, 10.0f);
    p.Elbow(L, 82.0f + 12.0f * s * amp);
    p.Elbow(R, 82.0f - 12.0f * s * amp);
    p.euler[BodyPose::spine] = {14.0f * amp, -10.0f * s * amp, 0.0f};
    p.euler[BodyPose::hips] = {0.0f, 8.0f * s * amp, 0.0f};
    p.euler[BodyPose::head] = {-10.0f * amp, 4.0f * s * amp, 0.0f};
    // The absolute value gives two bobs per cycle, one for each step: -0.03 h at s = 0, +0.015 h
    // at either extreme, for amp 1.
    p.hipsOffset.y = h * amp * (0.045f * std::fabs(s) - 0.03f);
    return p;
}

// Wading through mud: knees lifted high, arms out for balance, the body rocking.
BodyPose MudWalk(float phase, float amp, float h) {
    float s = std::sin(phase), c = std::cos(phase);
    // Splits the sine into its two halves, so at least one of them is 0 at a time. At s = 1 and
    // amp 1 the left thigh lifts to 58 and its knee to 100, while the right leg is at -2 and 25.
    float up = std::max(0.0f, s), down = std::max(0.0f, -s);
    BodyPose p;
    p.Leg(L, 10.0f + amp * (48.0f * up - 12.0f * down), 6.0f);
    p.Leg(R, 10.0f + amp * (48.0f * down - 12.0f * up), 6.0f);
    p.Knee(L, 25.0f + 75.0f * up * amp);
    p.Knee(R, 25.0f + 75.0f * down * amp);
    // The cosine terms are not scaled by amp, so the arms go on swaying when the speed is 0.
    p.Arm(L, 25.0f - 15.0f * s * amp, 42.0f + 8.0f * c, 10.0f);
    p.Arm(R, 25.0f + 15.0f * s * amp, 42.0f - 8.0f * c, 10.0f);
    Both(p, &BodyPose::Elbow, 40.0f, 0.0f);
    p.euler[BodyPose::spine] = {22.0f, -8.0f * s * amp, 6.0f * s * amp};
    p.euler[BodyPose::head] = {-14.0f, 0.0f, 0.0f};
    p.hipsOffset.y = -0.08f * h;
    return p;
}

// Sliding on ice: a low crouch, arms spread and wobbling for balance.
BodyPose Slide(float t, float h) {
    float w = Wave(0.7f, t);
    BodyPose p;
    Both(p, &BodyPose::Leg, 40.0f, 14.0f);
    Knees(p, 70.0f);
    // The wobble has opposite signs on the two arms: one rises from 75 towards 83 as the other
    // sinks towards 67.
    p.Arm(L, 10.0f, 75.0f + 8.0f * w);
    p.Arm(R, 10.0f, 75.0f - 8.0f * w);
    Both(p, &BodyPose::Elbow, 15.0f, 0.0f);
    p.euler[BodyPose::spine] = {25.0f, 0.0f, 6.0f * w};
    p.euler[BodyPose::head] = {-20.0f, 0.0f, 0.0f};
    p.hipsOffset.y = -0.22f * h;
    return p;
}

// Falling: arms windmill overhead, legs kick.
BodyPose Falling(float t) {
    // Sine and cosine of the same frequency: the knees run a quarter cycle apart from the thighs,
    // which makes a kick instead of a stiff swing.
    float a = Wave(2.2f, t), b = std::cos(kTwoPi * 2.2f * t);
    BodyPose p;
    p.Arm(L, 150.0f + 25.0f * a, 25.0f);
    p.Arm(R, 150.0f - 25.0f * a, 25.0f);
    Both(p, &BodyPose::Elbow, 20.0f, 0.0f);
    p.Leg(L, 15.0f + 25.0f * a, 8.0f);
    p.Leg(R, 15.0f - 25.0f * a, 8.0f);
    p.Knee(L, 35.0f + 20.0f * b);
    p.Knee(R, 35.0f - 20.0f * b);
    p.euler[BodyPose::spine] = {-12.0f, 0.0f, 0.0f};
    p.euler[BodyPose::head] = {-20.0f, 0.0f, 0.0f};
    return p;
}

// Victory: a double-biceps flex with little hops.
BodyPose Victory(float t, float h) {
    float pulse = 0.5f + 0.5f * Wave(1.2f, t);
    BodyPose p;
    Arms(p, 5.0f, 88.0f);
    Both(p, &BodyPose::Elbow, 0.0f, 95.0f + 15.0f * pulse);
    p.euler[BodyPose::spine] = {-6.0f, 8.0f * Wave(0.6f, t), 0.0f};
    p.euler[BodyPose::head] = {-10.0f, 0.0f, 0.0f};
    Both(p, &BodyPose::Leg, 0.0f, 10.0f);
    Knees(p, 8.0f);
    // Only the positive half of the wave lifts him, so he stands on the ground for half of each
    // cycle and hops up to 0.06 h in the other.
    p.hipsOffset.y = 0.06f * h * std::max(0.0f, Wave(1.2f, t));
    return p;
}

// Knocked out: topples backwards over u = 0..1 and lies spread out on his back.
BodyPose KnockedOut(float u, float h) {
    // Smooth() clamps, so the pose stays lying down when u runs past 1, as it does while the
    // knock-out is held.
    float f = Smooth(u);
    BodyPose p;
    p.euler[BodyPose::hips] = {-88.0f * f, 0.0f, 0.0f};
    // Lowers the hips by 0.78 of their height, which leaves 0.22 h, and shifts them back as the
    // body tips.
    p.hipsOffset = {0.0f, -0.78f * h * f, -0.3f * h * f};
    Arms(p, 40.0f * f, 80.0f * f);
    Both(p, &BodyPose::Elbow, 30.0f * f, 0.0f);
    Both(p, &BodyPose::Leg, 5.0f, 18.0f * f);
    Knees(p, 25.0f * f);
    p.euler[BodyPose::head] = {-15.0f * f, 25.0f * f, 0.0f};
    return p;
}

// ---- one-shot moves, u = 0..1 over their duration ----

BodyPose Jump(float u, float h) {
    BodyPose crouch, tuck, land;
    Both(crouch, &BodyPose::Leg, 35.0f, 6.0f);
    Knees(crouch, 65.0f);
    crouch.hipsOffset.y = -0.15f * h;
    crouch.euler[BodyPose::spine] = {20.0f, 0.0f, 0.0f};
    Arms(crouch, -35.0f, 15.0f);
    Both(crouch, &BodyPose::Elbow, 20.0f, 0.0f);

    Both(tuck, &BodyPose::Leg, 55.0f, 8.0f);
    Knees(tuck, 85.0f);
    tuck.hipsOffset.y = 0.12f * h;
    tuck.euler[BodyPose::spine] = {5.0f, 0.0f, 0.0f};
    tuck.euler[BodyPose::head] = {-10.0f, 0.0f, 0.0f};
    Arms(tuck, 120.0f, 30.0f);
    Both(tuck, &BodyPose::Elbow, 30.0f, 0.0f);

    Both(land, &BodyPose::Leg, 30.0f, 8.0f);
    Knees(land, 55.0f);
    land.hipsOffset.y = -0.12f * h;
    land.euler[BodyPose::spine] = {18.0f, 0.0f, 0.0f};
    Arms(land, 30.0f, 35.0f);
    Both(land, &BodyPose::Elbow, 40.0f, 0.0f);
    // Listing the crouch twice holds it until 0.18. At u = 0.315 the move is halfway to the tuck:
    // 0.135 / 0.27 = 0.5. After 0.8 the landing is held while the envelope in Step() fades the
    // move out.
    return Sample({{0.0f, crouch}, {0.18f, crouch}, {0.45f, tuck}, {0.8f, land}}, u);
}

BodyPose GetHit(float u, float h) {
    BodyPose recoil, stagger;
    recoil.euler[BodyPose::spine] = {-28.0f, 12.0f, 0.0f};
    recoil.euler[BodyPose::head] = {-35.0f, 0.0f, 8.0f};
    Arms(recoil, 55.0f, 45.0f);
    Both(recoil, &BodyPose::Elbow, 20.0f, 0.0f);
    recoil.Leg(L, -10.0f, 6.0f);
    recoil.Leg(R, 15.0f, 6.0f);
    Knees(recoil, 20.0f);
    recoil.hipsOffset = {0.0f, -0.04f * h, -0.08f * h};

    stagger.euler[BodyPose::spine] = {10.0f, 0.0f, 0.0f};
    stagger.euler[BodyPose::head] = {10.0f, 0.0f, 0.0f};
    Arms(stagger, 20.0f, 30.0f);
    Both(stagger, &BodyPose::Elbow, 50.0f, 0.0f);
    Both(stagger, &BodyPose::Leg, 5.0f, 6.0f);
    Knees(stagger, 25.0f);
    stagger.hipsOffset.y = -0.06f * h;
    // The recoil is held for the first fifth, then eases into the stagger, which is reached at 0.6
    // and kept.
    return Sample({{0.0f, recoil}, {0.2f, recoil}, {0.6f, stagger}}, u);
}

// The finishing uppercut: a deep wind-up with the right fist low, then an explosive rise.
BodyPose FinalPunch(float u, float h) {
    BodyPose wind, upper;
    wind.euler[BodyPose::spine] = {25.0f, 35.0f, 0.0f};
    wind.euler[BodyPose::head] = {-15.0f, -20.0f, 0.0f};
    wind.Arm(R, -45.0f, 20.0f);
    wind.Elbow(R, 95.0f);
    wind.Arm(L, 60.0f, 20.0f);
    wind.Elbow(L, 90.0f);
    wind.Leg(L, 30.0f, 8.0f);
    wind.Knee(L, 45.0f);
    wind.Leg(R, -10.0f, 8.0f);
    wind.Knee(R, 50.0f);
    wind.hipsOffset.y = -0.16f * h;

    upper.euler[BodyPose::spine] = {-15.0f, -30.0f, 0.0f};
    upper.euler[BodyPose::head] = {-25.0f, 10.0f, 0.0f};
    upper.Arm(R, 165.0f, 10.0f);
    upper.Elbow(R, 15.0f);
    upper.Arm(L, -20.0f, 30.0f);
    upper.Elbow(L, 60.0f);
    upper.Leg(L, 10.0f, 6.0f);
    upper.Knee(L, 5.0f);
    upper.Leg(R, -15.0f, 6.0f);
    upper.Knee(R, 10.0f);
    upper.hipsOffset.y = 0.1f * h;
    // The wind-up lasts until 0.35 and the rise takes only 0.15 of the length, which makes the
    // blow sudden.
    return Sample({{0.0f, wind}, {0.35f, wind}, {0.5f, upper}, {1.0f, upper}}, u);
}

// A straight punch with `side`'s arm; the other fist stays up as a guard. Upper body only.
BodyPose Punch(BodySide side, float u) {
    BodySide other = side == R ? L : R;
    float turn = side == R ? 1.0f : -1.0f;  // a right punch turns the torso to the left
    BodyPose wind, strike;
    // `turn` mirrors the torso for the left arm: a right punch twists from 18 to -28, a left one
    // from -18 to 28.
    wind.euler[BodyPose::spine] = {8.0f, 18.0f * turn, 0.0f};
    wind.Arm(side, 25.0f, 25.0f);
    wind.Elbow(side, 110.0f);
    wind.Arm(other, 55.0f, 20.0f);
    wind.Elbow(other, 105.0f);

    strike.euler[BodyPose::spine] = {12.0f, -28.0f * turn, 0.0f};
    strike.euler[BodyPose::head] = {-5.0f, -10.0f * turn, 0.0f};
    strike.Arm(side, 88.0f, 4.0f);
    strike.Elbow(side, 4.0f);
    strike.Arm(other, 45.0f, 20.0f);
    strike.Elbow(other, 110.0f);
    // The arm is fully out from 0.5 to 0.7 and beyond; the envelope brings it back, not a key.
    return Sample({{0.0f, wind}, {0.25f, wind}, {0.5f, strike}, {0.7f, strike}}, u);
}

// `seconds` is the time for a full change from 0 to 1. With dt = 0.05 and 0.2 seconds a call moves
// by 0.25, so four calls complete it. A length of zero or less moves by 1 and so switches a weight
// at once.
float Toward(float current, float target, float dt, float seconds) {
    return engine::math::MoveTowards(current, target, seconds > 0.0f ? dt / seconds : 1.0f);
}

}  // namespace

void PoseDriver::Describe(engine::TypeBuilder<PoseDriver>& t) {
    t.Field("runCyclesPerSecond", &PoseDriver::runCyclesPerSecond)
        .Field("mudCyclesPerSecond", &PoseDriver::mudCyclesPerSecond)
        .Field("blendSeconds", &PoseDriver::blendSeconds);
}

void PoseDriver::OnCreate() {
    animator_ = GetComponent<engine::Animator>();
    rig_ = GetComponent<CharacterRig>();
}

// Runs in the late update, so that parameters set during the frame's ordinary updates are seen in
// the same frame.
void PoseDriver::OnLateUpdate() { Step(world().time().deltaTime); }

void PoseDriver::ReadTriggers(engine::Animator& a) {
    // Every trigger set this frame is consumed; where several compete for the same slot the
    // later one in this order wins.
    if (a.ConsumeTrigger("idleBoss")) s_.bossIdle = true;
    // A different hold fades in from 0, while repeating the current one restarts its clock but
    // keeps its weight, so the body does not flash back to the stance. A one-shot move in progress
    // is dropped.
    auto startHold = [&](Hold h) {
        if (s_.hold != h) s_.holdWeight = 0.0f;
        s_.hold = h;
        s_.holdTime = 0.0f;
        s_.action = Action::none;
    };
    if (a.ConsumeTrigger("ko")) startHold(Hold::ko);
    if (a.ConsumeTrigger("victory")) startHold(Hold::victory);
    auto startAction = [&](Action act) {
        s_.action = act;
        s_.actionTime = 0.0f;
    };
    // Read after the holds, which clear the action: a move triggered in the same frame as a hold
    // still plays over it.
    if (a.ConsumeTrigger("jump")) startAction(Action::jump);
    if (a.ConsumeTrigger("getHit")) startAction(Action::getHit);
    if (a.ConsumeTrigger("finalPunch")) startAction(Action::finalPunch);
    // Punches have their own slot and timer, so one can run together with a jump or a hold.
    auto startPunch = [&](BodySide side) {
        s_.punching = true;
        s_.punchSide = side;
        s_.punchTime = 0.0f;
    };
    if (a.ConsumeTrigger("punchR")) startPunch(R);
    if (a.ConsumeTrigger("punchL")) startPunch(L);
}

void PoseDriver::Step(float dt) {
    engine::Animator* animator = animator_.Get();
    CharacterRig* rig = rig_.Get();
    if (!animator || !rig) return;
    // A disabled Animator means physics has the joints. Returning before Apply() keeps the pose
    // from overwriting the ragdoll.
    if (!animator->enabled()) {
        s_.wasDisabled = true;
        return;
    }
    // Drops holds, moves and weights from before the knock-back. It comes before the triggers are
    // read, so those waiting at this moment are not lost.
    if (s_.wasDisabled) s_ = State{};
    ReadTriggers(*animator);

    const float h = rig->hipsHeight();
    const float speed = engine::math::Clamp01(animator->GetFloat("Speed Percentage"));
    s_.time += dt;
    const float t = s_.time;

    // Locomotion.
    s_.runWeight = Toward(s_.runWeight, engine::math::Clamp01(speed / 0.2f), dt, 0.15f);
    // The phase advances with speed and is wrapped at one full turn, so it stays small and
    // precise. At speed 0 the legs stop in mid-cycle while the run's weight fades.
    s_.runPhase = std::fmod(s_.runPhase + kTwoPi * runCyclesPerSecond * speed * dt, kTwoPi);
    // The floor of 0.25 keeps the wading cycle moving even when the character stands still.
    s_.mudPhase = std::fmod(s_.mudPhase + kTwoPi * mudCyclesPerSecond * std::max(speed, 0.25f) * dt, kTwoPi);
    s_.mudWeight = Toward(s_.mudWeight, animator->GetBool("mudWalk") ? 1.0f : 0.0f, dt, blendSeconds);
    s_.slideWeight = Toward(s_.slideWeight, animator->GetBool("slide") ? 1.0f : 0.0f, dt, blendSeconds);
    s_.fallWeight = Toward(s_.fallWeight, animator->GetBool("falling") ? 1.0f : 0.0f, dt, blendSeconds);

    // The order of the blends sets priority: at full weight, a later layer covers the ones before
    // it. bossIdle stays on until the state is reset.
    BodyPose p = s_.bossIdle ? BossIdle(t, h) : Idle(t, h);
    // The weight heads for 1 from speed 0.2 upwards; beyond that, speed widens the stride. Speed
    // 0.5 gives an amplitude of 0.8.
    if (s_.runWeight > 0.0f) p.Blend(Run(s_.runPhase, 0.6f + 0.4f * speed, h), s_.runWeight);
    if (s_.mudWeight > 0.0f) p.Blend(MudWalk(s_.mudPhase, speed, h), s_.mudWeight);
    if (s_.slideWeight > 0.0f) p.Blend(Slide(t, h), s_.slideWeight);
    if (s_.fallWeight > 0.0f) p.Blend(Falling(t), s_.fallWeight);

    // A held state lies over the locomotion for as long as it lasts.
    if (s_.hold != Hold::none) {
        s_.holdTime += dt;
        s_.holdWeight = Toward(s_.holdWeight, 1.0f, dt, blendSeconds);
        // The knock-out takes progress through its fall, victory takes plain seconds because it
        // loops.
        BodyPose held = s_.hold == Hold::ko ? KnockedOut(s_.holdTime / kKoFallSeconds, h) : Victory(s_.holdTime, h);
        p.Blend(held, s_.holdWeight);
    }

    if (s_.action != Action::none) {
        s_.actionTime += dt;
        float length = s_.action == Action::jump     ? kJumpSeconds
                       : s_.action == Action::getHit ? kGetHitSeconds
                                                     : kFinalPunchSeconds;
        float u = s_.actionTime / length;
        // The envelope has already reached 0 at u = 1, so ending the move here causes no jump in
        // the pose.
        if (u >= 1.0f) {
            s_.action = Action::none;
        } else {
            BodyPose move = s_.action == Action::jump     ? Jump(u, h)
                            : s_.action == Action::getHit ? GetHit(u, h)
                                                          : FinalPunch(u, h);
            // A hit fades in faster than the other moves, so the recoil reads as an impact.
            float in = s_.action == Action::getHit ? 0.1f : 0.15f;
            p.Blend(move, Envelope(u, in, 0.3f));
        }
    }

    // Layer 1: the punches, over the upper body only.
    if (s_.punching) {
        s_.punchTime += dt;
        float u = s_.punchTime / kPunchSeconds;
        if (u >= 1.0f) {
            s_.punching = false;
        } else {
            // The timer goes on even at layer weight 0, so a punch hidden by ResetPunch() still
            // ends on time.
            float w = Envelope(u, 0.12f, 0.35f) * animator->GetLayerWeight(1);
            if (w > 0.0f) p.Blend(Punch(s_.punchSide, u), w, BodyPose::kUpperBody);
        }
    }

    // The joints are written once, after all layers are blended, so no half-built pose reaches the
    // scene.
    rig->Apply(p);
    pose_ = p;
}

}  // namespace game

// Per-frame cost of many live tweens and many waiting timed sequences.
//
// Each benchmark builds a world once and times whole frames (engine::RunFrame), so the figure
// includes the frame loop's own walk; BM_FrameBaseline gives that walk alone for the same
// number of objects and components.
#include "engine/anim/TweenSystem.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/World.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Idle : Component {};

// One object (with one component) per count; the common ground of every case below.
void Populate(World& world, int count) {
    for (int i = 0; i < count; ++i) world.CreateObject("o" + std::to_string(i)).AddComponent<Idle>();
}

void BM_FrameBaseline(benchmark::State& state) {
    World world;
    Populate(world, static_cast<int>(state.range(0)));
    for (auto _ : state) RunFrame(world, kFrame);
}
BENCHMARK(BM_FrameBaseline)->Arg(10000);

// Position tweens that never end (yoyo forever), as on a level full of bobbing pickups.
void BM_FrameMoveTweens(benchmark::State& state) {
    World world;
    Populate(world, static_cast<int>(state.range(0)));
    auto& tweens = world.Service<TweenSystem>();
    for (Object* o : world.roots())
        tweens.Move(*o, {0, 1, 0}, 1.0f).SetEase(Ease::InOutSine).SetLoops(-1, LoopMode::Yoyo);
    for (auto _ : state) RunFrame(world, kFrame);
    state.counters["tweens"] = static_cast<double>(tweens.RunningCount());
}
BENCHMARK(BM_FrameMoveTweens)->Arg(10000);

// A mix of kinds: absolute move, rotation, scale, blendable move and a float setter.
void BM_FrameMixedTweens(benchmark::State& state) {
    World world;
    Populate(world, static_cast<int>(state.range(0)));
    auto& tweens = world.Service<TweenSystem>();
    float sink = 0.0f;
    int i = 0;
    for (Object* o : world.roots()) {
        TweenHandle h;
        switch (i++ % 5) {
            case 0: h = tweens.Move(*o, {0, 1, 0}, 1.0f); break;
            case 1: h = tweens.Rotate(*o, math::Euler(0, 90, 0), 1.0f); break;
            case 2: h = tweens.Scale(*o, Vec3(1.2f), 1.0f); break;
            case 3: h = tweens.MoveBy(*o, {0, 0.1f, 0}, 1.0f); break;
            default: h = tweens.Float(0, 1, 1.0f, [&sink](float v) { sink += v; }, *o); break;
        }
        h.SetLoops(-1, LoopMode::Yoyo);
    }
    for (auto _ : state) RunFrame(world, kFrame);
    benchmark::DoNotOptimize(sink);
    state.counters["tweens"] = static_cast<double>(tweens.RunningCount());
}
BENCHMARK(BM_FrameMixedTweens)->Arg(10000);

Sequence WaitLong() { co_await Wait(1.0e6f); }

// Every component owns one sequence waiting out a long scaled delay.
void BM_FrameWaitingSequences(benchmark::State& state) {
    World world;
    Populate(world, static_cast<int>(state.range(0)));
    for (Object* o : world.roots()) o->GetComponent<Idle>()->StartSequence(WaitLong());
    for (auto _ : state) RunFrame(world, kFrame);
    state.counters["sequences"] = static_cast<double>(world.sequences().RunningCount());
}
BENCHMARK(BM_FrameWaitingSequences)->Arg(10000);

Sequence WaitForFlag(const bool* flag) {
    co_await WaitUntil([flag] { return *flag; });
}

// Every component owns one sequence whose condition is tested (and false) every frame.
void BM_FrameWaitUntilSequences(benchmark::State& state) {
    World world;
    Populate(world, static_cast<int>(state.range(0)));
    static const bool never = false;
    for (Object* o : world.roots()) o->GetComponent<Idle>()->StartSequence(WaitForFlag(&never));
    for (auto _ : state) RunFrame(world, kFrame);
    state.counters["sequences"] = static_cast<double>(world.sequences().RunningCount());
}
BENCHMARK(BM_FrameWaitUntilSequences)->Arg(10000);

}  // namespace

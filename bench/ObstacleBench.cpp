// What moving obstacles cost a frame.
//
// ObstacleFrame/0 runs frames of the third level as shipped; ObstacleFrame/1 the same level
// with 120 obstacles more, all moving from creation: 50 movers (a sliding, swaying box each),
// 50 rotaters (a spinning box each) and 20 hazards (a HazardController whose hurt box, a
// kinematic body with a trigger box, a mover slides back and forth, so physics moves it every
// step). They stand off the path, so nothing touches the player. Each iteration is one whole
// frame (logic, physics, tweens; no rendering), timed in this thread's CPU time, so the
// growth per obstacle is (ObstacleFrame/1 − ObstacleFrame/0) / 120.
// Instruction counts: run under callgrind with collection off at the start,
//     valgrind --tool=callgrind --collect-atstart=no ./flexfling_bench --benchmark_filter=ObstacleFrame/1
// and only the timed frames are counted (the toggles below are no-ops outside valgrind);
// divide the total by the iterations printed.
#include "app/common/LevelRun.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"
#include "game/core/Hurtbox.h"
#include "game/flow/LevelFlow.h"
#include "game/session/Session.h"
#include "game/level/HazardController.h"
#include "game/level/Mover.h"
#include "game/level/Rotater.h"

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kMovers = 50, kRotaters = 50, kHazards = 20;

double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

engine::Object& Box(engine::World& world, const std::string& name, engine::Object* parent) {
    engine::Object& o = world.CreateObject(name, parent);
    o.AddComponent<engine::MeshRenderer>().meshName = "cube";
    return o;
}

// Adds the obstacles in a grid beside the path, 12 units to its left, 3 units apart.
void AddObstacles(engine::World& world) {
    using Type = game::Mover::MovementType;
    world.BeginLoad();
    engine::Object& root = world.CreateObject("BenchObstacles");
    root.transform().SetPosition({-12, 3, 0});
    int slot = 0;
    auto place = [&](engine::Object& o) {
        o.transform().SetLocalPosition({float(slot % 4) * -3.0f, 0, float(slot / 4) * 3.0f});
        ++slot;
    };
    for (int i = 0; i < kMovers; ++i) {
        engine::Object& o = world.CreateObject("Mover" + std::to_string(i), &root);
        place(o);
        auto& m = o.AddComponent<game::Mover>();
        m.target = engine::ObjectHandle(&Box(world, "Part", &o));
        m.translationType = Type::Smooth;
        m.translationAmplitude = {0, 0, 1};
        m.rotationType = Type::Linear;
        m.rotationAmplitude = {0, 0, 30};
        m.translationDelay = 0.3f;
        m.current = float(i) / kMovers;
        m.playAnimationOnAwake = true;
    }
    for (int i = 0; i < kRotaters; ++i) {
        engine::Object& o = world.CreateObject("Rotater" + std::to_string(i), &root);
        place(o);
        auto& r = o.AddComponent<game::Rotater>();
        r.objToRotate = engine::ObjectHandle(&Box(world, "Part", &o));
        r.rotationTime = 1.5f;
        r.playOnAwake = true;
    }
    for (int i = 0; i < kHazards; ++i) {
        engine::Object& o = world.CreateObject("Hazard" + std::to_string(i), &root);
        place(o);
        o.AddComponent<game::HazardController>();
        engine::Object& head = Box(world, "Head", &o);
        head.AddComponent<engine::RigidBody>().isKinematic = true;
        auto& box = head.AddComponent<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = {1, 1, 1};
        head.AddComponent<game::Hurtbox>();
        auto& m = o.AddComponent<game::Mover>();
        m.target = engine::ObjectHandle(&head);
        m.translationType = Type::Smooth;
        m.translationAmplitude = {1, 0, 0};
        m.current = float(i) / kHazards;
        m.playAnimationOnAwake = true;
    }
    world.EndLoad();
}

void ObstacleFrame(benchmark::State& state) {
    const bool withObstacles = state.range(0) != 0;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("flexfling-obstacle-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    game::SessionOptions session;
    session.savedLevel = 32;  // the third template, without the first level's tutorial
    {
        engine::HeadlessRunner run(app::LevelRunnerSettings(std::filesystem::path(FF_SOURCE_DIR) / "content", dir, session));
        if (!run.Load()) {
            state.SkipWithError("the level scene did not load");
            return;
        }
        run.Frames(2);
        if (withObstacles) AddObstacles(run.world());
        game::LevelFlow::Of(run.world()).StartLevel();  // the level's own obstacles move too
        run.Frames(30);                               // past the first frames of the new ones
        double heaviest = 0;
        for (auto _ : state) {
            CALLGRIND_TOGGLE_COLLECT;
            const double t0 = ThreadSeconds();
            run.Frame();
            const double spent = ThreadSeconds() - t0;
            CALLGRIND_TOGGLE_COLLECT;
            heaviest = std::max(heaviest, spent);
            state.SetIterationTime(spent);
        }
        state.counters["obstacles"] = withObstacles ? kMovers + kRotaters + kHazards : 0;
        state.counters["max_frame_us"] = heaviest * 1e6;
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(ObstacleFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

// Physics steps and deck fracturing at the scale of a level.
//
// A level's path: 10 deck pieces of 6 x 3 x 0.3 units, each cut into 30 fragments that carry
// a box collider and a kinematic body (300 in all), 100 trigger volumes standing on the path
// (gates, gems, enemies) and the player's hit box, a kinematic body with a trigger box that
// runs along the path. Each benchmark times PhysicsWorld::Step() (one fixed step with its
// trigger pass) or MeshFracture::Fracture().
// FrameRestingFragments/N times whole frames (RunFrame) of a path whose N fragments lie at
// rest while the hit box runs over the first deck piece, under a base's hurt box and an ice
// patch that stay the same for every N: what a frame costs per fragment that does nothing.
// bench/resting_fragments.sh counts its instructions per frame under callgrind.
#include "engine/fracture/MeshFracture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int kPieces = 10;
constexpr float kPieceLength = 6.0f;

MeshPtr DeckPieceMesh() {
    auto line = [](float d, Vec3& p, Quat& q) { p = Vec3(0, 0, d); q = Quat(1, 0, 0, 0); };
    return MeshFactory::DeckStrip(line, kPieceLength, 3.0f, 0.3f, 2.0f);
}

struct Level {
    World world;
    PhysicsWorld& physics = world.Service<PhysicsWorld>();
    std::vector<RigidBody*> fragments;
    std::vector<std::pair<Vec3, Quat>> rest;  // fragment poses before anything fell
    Object* hit = nullptr;
    float hitZ = 0.0f;

    explicit Level(int triggers, bool withDeck = true) {
        if (withDeck) {
            for (int i = 0; i < kPieces; ++i) {
                Object& piece = world.CreateObject("deck " + std::to_string(i));
                piece.transform().SetLocalPosition(Vec3(0, 0, kPieceLength * float(i)));
                piece.AddComponent<MeshRenderer>().SetMesh(DeckPieceMesh());
                auto& fracture = piece.AddComponent<MeshFracture>();
                fracture.fragmentCount = 30;
                fracture.seed = i;
                for (ObjectHandle& h : fracture.Fracture()) {
                    h->AddComponent<BoxCollider>();
                    auto& rb = h->AddComponent<RigidBody>();
                    rb.isKinematic = true;
                    fragments.push_back(&rb);
                    rest.emplace_back(h->transform().localPosition(), h->transform().localRotation());
                }
                piece.GetComponent<MeshRenderer>()->SetEnabled(false);
            }
        }
        // Trigger volumes spread along (and, for the large counts, beside) the path.
        for (int i = 0; i < triggers; ++i) {
            Object& v = world.CreateObject("volume " + std::to_string(i));
            float along = float(i % 100) / 100.0f * kPieceLength * kPieces;
            float across = float(i / 100) * 4.0f;
            v.transform().SetLocalPosition(Vec3(across, 1.0f, along));
            auto& box = v.AddComponent<BoxCollider>();
            box.size = Vec3(1.5f, 2.0f, 0.4f);
            box.isTrigger = true;
        }
        hit = &world.CreateObject("player");
        hit->AddComponent<RigidBody>().isKinematic = true;
        Object& hitBox = world.CreateObject("hitbox", hit);
        hitBox.transform().SetLocalPosition(Vec3(0, 1, 0));
        auto& box = hitBox.AddComponent<BoxCollider>();
        box.size = Vec3(0.8f, 2.0f, 0.8f);
        box.isTrigger = true;
        physics.Step();
    }

    void MoveHitBox() {
        hitZ += 0.15f;
        if (hitZ > kPieceLength * kPieces) hitZ = 0.0f;
        hit->transform().SetLocalPosition(Vec3(0, 0.2f, hitZ));
    }

    void SetKinematic(bool kinematic) {
        for (RigidBody* rb : fragments) rb->isKinematic = kinematic;
    }

    void ResetFragments() {
        SetKinematic(true);
        for (std::size_t i = 0; i < fragments.size(); ++i)
            fragments[i]->transform().SetLocalPose(rest[i].first, rest[i].second);
        physics.Step();
    }
};

// The steady state of a run: nothing falls, the hit box moves every step.
void BM_StepSteadyLevel(benchmark::State& state) {
    Level level(100);
    for (auto _ : state) {
        level.MoveHitBox();
        level.physics.Step();
    }
    state.counters["contacts"] = double(level.physics.contactCount());
}
BENCHMARK(BM_StepSteadyLevel)->Unit(benchmark::kMicrosecond);

// The step right after a collapse turned all 300 fragments dynamic.
void BM_StepAfterCollapse(benchmark::State& state) {
    Level level(100);
    for (auto _ : state) {
        state.PauseTiming();
        level.ResetFragments();
        level.SetKinematic(false);
        level.MoveHitBox();
        state.ResumeTiming();
        level.physics.Step();
    }
}
BENCHMARK(BM_StepAfterCollapse)->Unit(benchmark::kMicrosecond);

// The second before the fragments are destroyed: 300 dynamic boxes tumbling together.
void BM_StepWhileFragmentsFall(benchmark::State& state) {
    Level level(100);
    level.SetKinematic(false);
    int steps = 0;
    for (auto _ : state) {
        if (++steps == 120) {
            state.PauseTiming();
            level.ResetFragments();
            level.SetKinematic(false);
            steps = 0;
            state.ResumeTiming();
        }
        level.MoveHitBox();
        level.physics.Step();
    }
}
BENCHMARK(BM_StepWhileFragmentsFall)->Unit(benchmark::kMicrosecond);

// Fracturing one deck piece into 30 fragments (done once per piece when a level starts).
void BM_FractureDeckPiece(benchmark::State& state) {
    World world;
    Object& piece = world.CreateObject("deck");
    piece.AddComponent<MeshRenderer>().SetMesh(DeckPieceMesh());
    auto& fracture = piece.AddComponent<MeshFracture>();
    fracture.fragmentCount = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto made = fracture.Fracture();
        benchmark::DoNotOptimize(made.data());
        state.PauseTiming();
        for (auto& h : made) world.DestroyNow(*h);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FractureDeckPiece)->Arg(30)->Unit(benchmark::kMicrosecond);

// How the step grows with the number of trigger volumes (hit box only, no deck).
void BM_StepTriggerVolumes(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        level.MoveHitBox();
        level.physics.Step();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StepTriggerVolumes)->Arg(100)->Arg(1000)->Arg(5000)->Complexity()->Unit(benchmark::kMicrosecond);

// A level's path at rest: deck pieces of 24 fragments each under one segment object, a
// base's hurt box at the path's start and an ice patch over the first piece (static
// triggers), and the player's kinematic hit box running to and fro over the first piece.
// Only the number of pieces grows with N; everything that moves or touches stays the same.
struct RestingPath {
    static constexpr int kPerPiece = 24;
    World world;
    Object* player = nullptr;
    int frame = 0;

    explicit RestingPath(int fragments) {
        Object& level = world.CreateObject("level");
        Object& segment = world.CreateObject("segment", &level);
        segment.transform().SetLocalPosition(Vec3(2, 0, 5));
        for (int i = 0; i * kPerPiece < fragments; ++i) {
            Object& piece = world.CreateObject("deck " + std::to_string(i), &segment);
            piece.transform().SetLocalPosition(Vec3(0, 0, kPieceLength * float(i)));
            piece.AddComponent<MeshRenderer>().SetMesh(DeckPieceMesh());
            auto& fracture = piece.AddComponent<MeshFracture>();
            fracture.fragmentCount = kPerPiece;
            fracture.seed = i;
            for (ObjectHandle& h : fracture.Fracture()) {
                h->AddComponent<BoxCollider>();
                h->AddComponent<RigidBody>().isKinematic = true;
            }
            piece.GetComponent<MeshRenderer>()->SetEnabled(false);
        }
        auto trigger = [&](const char* name, const Vec3& at, const Vec3& size) {
            Object& o = world.CreateObject(name, &level);
            o.transform().SetLocalPosition(at);
            auto& box = o.AddComponent<BoxCollider>();
            box.size = size;
            box.isTrigger = true;
        };
        trigger("base", Vec3(2, 0.5f, 4), Vec3(3, 1, 1));
        trigger("ice", Vec3(2, 0.1f, 8), Vec3(3, 0.4f, 2));
        player = &world.CreateObject("player", &level);
        player->AddComponent<RigidBody>().isKinematic = true;
        Object& hit = world.CreateObject("hitbox", player);
        hit.transform().SetLocalPosition(Vec3(0, 1, 0));
        auto& box = hit.AddComponent<BoxCollider>();
        box.size = Vec3(0.8f, 2.0f, 0.8f);
        box.isTrigger = true;
        for (int i = 0; i < 30; ++i) Frame();  // start-up and settling are not measured
    }

    void Frame() {
        float along = float(frame++ % 120) / 120.0f;
        float z = kPieceLength * 2.0f * (along < 0.5f ? along : 1.0f - along);
        player->transform().SetLocalPosition(Vec3(2, 0.2f, 5 + z));
        RunFrame(world, 1.0f / 60.0f);
    }
};

// The frame that resting_fragments.sh counts (kept out of line so callgrind can name it).
[[gnu::noinline]] void MeasuredRestingFrame(RestingPath& path) { path.Frame(); }

void FrameRestingFragments(benchmark::State& state) {
    RestingPath path(static_cast<int>(state.range(0)));
    for (auto _ : state) MeasuredRestingFrame(path);
    state.SetComplexityN(state.range(0));
}
// A fixed count, which resting_fragments.sh divides by.
BENCHMARK(FrameRestingFragments)->Arg(48)->Arg(96)->Arg(192)->Arg(384)->Iterations(600)->Complexity()->Unit(benchmark::kMicrosecond);

}  // namespace

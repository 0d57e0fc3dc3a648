/*
 * Breaks a segment's deck into fragments, then shrinks them batch by batch with the ScaleShatter
 * calls until the whole deck falls. OnStart lines the segments up: each waits for the one before
 * it in SegmentRegistry, which spreads the fracturing over frames. ShatterSegment makes and
 * shuffles the fragments and sets the batch size; ScaleShatter takes one hp and starts
 * ScaleShatterCo, which shrinks the next batch. A ScaleShatter or ResetShatter that comes before
 * the segment's turn shatters it at once.
 */
#include "game/track/PathSegment.h"

#include "game/track/SegmentRegistry.h"

#include "engine/anim/TweenSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CollisionGroup.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Random.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/character/EnemyController.h"
#include "game/session/Session.h"
#include "game/core/GameEvents.h"
#include "game/track/SplinesManager.h"

#include <algorithm>
#include <utility>

namespace game {

namespace {
// Without a design asset the result is 0, and ScaleShatter then never counts down or collapses the
// segment.
int32_t DesignHp(engine::World& world) {
    const GameDesignAsset* design = world.Service<Session>().design();
    return design ? design->pathSegmentHp : 0;
}
}  // namespace

void PathSegment::OnCreate() {
    hp = DesignHp(world());
    shatters.clear();
    for (engine::MeshFracture* f : GetComponentsInChildren<engine::MeshFracture>()) shatters.emplace_back(f);
    spline = GetComponent<engine::Spline>();
    enemiesOverPath.clear();
    for (EnemyController* enemy : GetComponentsInChildren<EnemyController>()) enemiesOverPath.emplace_back(enemy);
}

void PathSegment::OnStart() {
    engine::Handle<PathSegment> previous;
    const SegmentRegistry& splines = world().Service<SegmentRegistry>();
    // Starts at 1 because segment 0 has no predecessor; it, like a segment not in the registry,
    // leaves previous null and shatters right away.
    for (int i = 1; i < splines.segmentCount(); ++i)
        if (splines.segment(i) == this) previous = splines.segment(i - 1);
    if (!previous) ShatterSegment();
    else StartSequence(ShatterInTurn(previous));
}

engine::Sequence PathSegment::ShatterInTurn(engine::Handle<PathSegment> previous) {
    while (previous && !previous->shattered()) co_await engine::NextFrame();
    for (auto& handle : shatters) {
        engine::MeshFracture* fracture = handle.Get();
        while (fracture && !fracture->BakeStep()) {
            co_await engine::NextFrame();
            // Resolved again after the pause, as the fracture may have been destroyed in the
            // meantime.
            fracture = handle.Get();
        }
    }
    // ScaleShatter or ResetShatter may have shattered the segment during the waits; a second run
    // would fracture it again.
    if (!shattered_) ShatterSegment();
}

void PathSegment::ShatterSegment() {
    shattered_ = true;
    fragments.clear();
    for (auto& handle : shatters) {
        engine::MeshFracture* fracture = handle.Get();
        if (!fracture) continue;
        for (const engine::ObjectHandle& piece : fracture->Fracture()) fragments.push_back(piece);
        if (auto* renderer = fracture->GetComponent<engine::MeshRenderer>()) renderer->SetEnabled(false);
    }

    // The shuffle decides which fragments form which batch: one draw per fragment, then a
    // stable sort by the drawn values (equal values keep their order).
    std::vector<std::pair<float, engine::ObjectHandle>> keyed;
    keyed.reserve(fragments.size());
    for (const engine::ObjectHandle& f : fragments) keyed.emplace_back(engine::Random::Value(), f);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) fragments[i] = keyed[i].second;

    // The fragments of one segment never collide with each other: they tile the deck, so
    // when it collapses each would start in contact with its neighbours, and a solver step
    // over all those contacts is what a collapse would cost.
    if (!GetComponent<engine::CollisionGroup>()) object().AddComponent<engine::CollisionGroup>();
    for (const engine::ObjectHandle& f : fragments) {
        engine::Object* fragment = f.Get();
        if (!fragment) continue;
        fragment->AddComponent<engine::BoxCollider>();  // fits itself to the fragment's mesh
        // Kinematic bodies hold the fragments in place until the collapse clears the flag.
        fragment->AddComponent<engine::RigidBody>().isKinematic = true;
    }

    // Rounds down: 50 fragments at hp 8 give batches of 6, and the last 2 are never shrunk.
    amountToShatter = hp != 0 ? static_cast<int32_t>(fragments.size()) / hp : 0;
}

void PathSegment::ScaleShatter() {
    // Must come before hp drops, since the batch size divides by it: 30 fragments at hp 3 give 10,
    // but at hp 2 would give 15.
    if (!shattered_) ShatterSegment();
    if (hp <= 0) return;
    --hp;
    ++shatterCounter;
    if (hp == 0) pathCollapsed = true;
    StartSequence(ScaleShatterCo());
}

engine::Sequence PathSegment::ScaleShatterCo() {
    auto& tweens = world().Service<engine::TweenSystem>();
    const std::size_t count = fragments.size();
    // With batches of 10, the first call covers 0..9 and the second 10..19; the clamp to count
    // keeps both ends inside the list.
    const std::size_t begin = std::min(count, static_cast<std::size_t>(amountToShatter) * (shatterCounter - 1));
    const std::size_t end = std::min(count, static_cast<std::size_t>(amountToShatter) * shatterCounter);
    for (std::size_t i = begin; i < end; ++i) {
        engine::Object* fragment = fragments[i].Get();
        if (!fragment) continue;
        engine::Vec3 s = fragment->transform().localScale();
        tweens.Scale(*fragment, {s.x - kCrackShrink, s.y, s.z - kCrackShrink}, kCrackDuration)
            .SetEase(engine::Ease::InOutSine);
    }

    if (pathCollapsed) {
        for (const engine::ObjectHandle& f : fragments) {
            engine::Object* fragment = f.Get();
            if (!fragment) continue;
            if (auto* body = fragment->GetComponent<engine::RigidBody>()) body->isKinematic = false;
            world().Destroy(*fragment, kFragmentLifetime);
        }
        if (!GameEvents::OnPathSegmentCollapse.empty()) GameEvents::OnPathSegmentCollapse.Raise();
        for (auto& handle : enemiesOverPath)
            if (EnemyController* enemy = handle.Get()) enemy->HandlePathCollapsed();
    }
    // The co_await makes this function a coroutine; everything above it runs without pausing.
    co_await engine::NextFrame();
}

void PathSegment::ResetShatter() {
    if (!shattered_) ShatterSegment();
    pathCollapsed = false;
    hp = DesignHp(world());
    // Back to 0 so that the next ScaleShatter starts again from the first batch.
    shatterCounter = 0;
    for (const engine::ObjectHandle& f : fragments)
        if (engine::Object* fragment = f.Get()) fragment->transform().SetLocalScale(engine::Vec3(1.0f));
}

}  // namespace game

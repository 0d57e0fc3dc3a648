/*
 * Fits a track to its mover's motion along z: a bar as long as the sweep plus the saw's radius at
 * both ends, and a cap at each end.
 */
#include "game/level/Saw.h"

#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace game {

namespace {

void PlaceCap(engine::Object* cap, float z, float thickness) {
    if (!cap) return;
    engine::Transform& t = cap->transform();
    const engine::Vec3 p = t.localPosition();
    const engine::Vec3 s = t.localScale();
    // Written only when different, so an unchanged track does not count as moved.
    const engine::Vec3 position{p.x, p.y, z}, scale{thickness, s.y, thickness};
    if (p != position) t.SetLocalPosition(position);
    if (s != scale) t.SetLocalScale(scale);
}

}  // namespace

void Saw::UpdateTrack() {
    const Mover* m = mover.Get();
    if (!m) return;
    // With amplitude 2 and radius 0.5 the length is 2.5: the bar gets z scale 5 and the caps sit
    // at 2.5 and -2.5, which meet its ends if its mesh is one unit long and centred.
    const float length = m->translationAmplitude.z + sawRadius;
    if (engine::Object* bar = center.Get()) {
        engine::Transform& t = bar->transform();
        const engine::Vec3 scale{thickness, t.localScale().y, 2.0f * length};
        if (t.localScale() != scale) t.SetLocalScale(scale);
    }
    PlaceCap(cap1.Get(), length, thickness);
    PlaceCap(cap2.Get(), -length, thickness);
}

}  // namespace game

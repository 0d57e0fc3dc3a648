// Saw: shapes the visible track of a saw blade that a Mover slides back and forth.
//
// The track lies along the saw object's local z axis. With A the z component of the blade
// mover's translationAmplitude (its local amplitude, not turned into world axes), R the
// blade's radius and L = A + R:
//     center (the bar)  local scale (thickness, its own y, 2L)
//     cap1              local position (its x, its y, +L), local scale (thickness, its own y, thickness)
//     cap2              local position (its x, its y, −L), the same scale
// so the bar covers the blade's sweep of ±A plus its radius at each end. The blade's mover
// must move it along the track's local z, since the track is sized from that alone.
// The track is laid out whenever content is loaded or edited (also in the content library,
// so a template already holds its shape), when the saw is created (after any override of
// the mover in a level file) and every frame, so it always matches its mover.
// Missing references are skipped.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/level/Mover.h"

namespace game {

class Saw : public engine::Component {
public:
    float sawRadius = 1.5f;                // authored
    float thickness = 0.2f;                // authored: of the bar and the caps
    engine::Handle<Mover> mover;           // authored: the blade's mover
    engine::ObjectHandle center;           // authored: the bar
    engine::ObjectHandle cap1;             // authored: the cap at +z
    engine::ObjectHandle cap2;             // authored: the cap at −z

    // Sizes the bar and places the caps for the mover's current amplitude.
    void UpdateTrack();

    void OnEdited() override { UpdateTrack(); }
    void OnCreate() override { UpdateTrack(); }
    void OnUpdate() override { UpdateTrack(); }

    static void Describe(engine::TypeBuilder<Saw>& t) {
        t.Field("sawRadius", &Saw::sawRadius)
            .Field("thickness", &Saw::thickness)
            .Field("mover", &Saw::mover)
            .Field("center", &Saw::center)
            .Field("cap1", &Saw::cap1)
            .Field("cap2", &Saw::cap2);
    }
};

}  // namespace game

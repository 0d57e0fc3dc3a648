// HitFeedback: a hit on the player is seen as well as heard.
//
// When his animator's "getHit" trigger is set (a hazard strikes him, or a stronger enemy:
// the moment the hit lands, as the knock-back sound does), every visible mesh renderer of
// his body flashes: its drawn colour goes `flashStrength` of the way to `flashColor` for
// `flashSeconds` (scaled time), then what it drew before comes back (a property-block colour
// it had is restored, one it had not is taken away again). The camera rig shakes for
// `shakeSeconds` with `shakeAmplitude` units (CameraController::Shake). It changes nothing the
// game reads: colours and the camera only.
// Collaborators found on the first frame: the player, his animator, the camera rig.
// Authored fields: flashColor, flashStrength (0..1), flashSeconds, shakeSeconds, shakeAmplitude.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Sequence.h"

#include <optional>
#include <string_view>
#include <vector>

namespace game {

class CameraController;
class PlayerController;

class HitFeedback : public engine::Component {
public:
    engine::Color flashColor{1.0f, 0.25f, 0.2f, 1.0f};
    float flashStrength = 0.65f;
    float flashSeconds = 0.14f;
    float shakeSeconds = 0.25f;
    float shakeAmplitude = 0.12f;

    static void Describe(engine::TypeBuilder<HitFeedback>& t) {
        t.Field("flashColor", &HitFeedback::flashColor)
            .Field("flashStrength", &HitFeedback::flashStrength)
            .Field("flashSeconds", &HitFeedback::flashSeconds)
            .Field("shakeSeconds", &HitFeedback::shakeSeconds)
            .Field("shakeAmplitude", &HitFeedback::shakeAmplitude);
    }

    void OnStart() override;
    void HandlePlayerTrigger(std::string_view trigger);
    // Whether a flash is showing now.
    bool flashing() const { return !flashed_.empty(); }

private:
    engine::Sequence Flash();
    void EndFlash();

    engine::Handle<PlayerController> player_;
    engine::Handle<CameraController> camera_;
    struct Flashed {
        engine::Handle<engine::MeshRenderer> renderer;
        std::optional<engine::Color> before;  // its own block colour, if it had one
    };
    std::vector<Flashed> flashed_;
    engine::SequenceHandle flash_;
};

}  // namespace game

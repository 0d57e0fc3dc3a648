/*
 * Fills the type registry with the game's component types by calling the registration function of
 * each subsystem and adding three player-side components directly.
 */
#include "game/GameTypes.h"

#include "engine/content/TypeRegistry.h"
#include "game/core/CoreTypes.h"
#include "game/level/LevelTypes.h"
#include "game/player/CameraController.h"
#include "game/player/CharacterRig.h"
#include "game/player/PlayerTypes.h"
#include "game/player/PoseDriver.h"
#include "game/track/TrackTypes.h"
#include "game/services/ServicesTypes.h"
#include "game/ui/FeedbackTypes.h"
#include "game/ui/OverlayTypes.h"

namespace game {

void RegisterGameTypes(engine::TypeRegistry& registry) {
    RegisterCoreTypes(registry);
    // The string is the name content files use for the type, so changing it breaks content that
    // still says the old one.
    registry.Register<CameraController>("CameraController");
    registry.Register<CharacterRig>("CharacterRig");
    registry.Register<PoseDriver>("PoseDriver");
    RegisterOverlayTypes(registry);
    RegisterTrackTypes(registry);
    RegisterPlayerTypes(registry);
    RegisterLevelTypes(registry);
    RegisterServicesTypes(registry);
    RegisterFeedbackTypes(registry);
}

}  // namespace game

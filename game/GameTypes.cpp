/*
 * Fills one type registry by passing it to the registration function of each subsystem in turn;
 * the registry is the only thing the calls share here.
 */
#include "game/GameTypes.h"

#include "engine/content/TypeRegistry.h"
#include "game/camera/CameraController.h"
#include "game/character/CharacterTypes.h"
#include "game/core/CoreTypes.h"
#include "game/feedback/FeedbackTypes.h"
#include "game/flow/FlowTypes.h"
#include "game/level/LevelTypes.h"
#include "game/player/PlayerTypes.h"
#include "game/save/SaveTypes.h"
#include "game/services/ServicesTypes.h"
#include "game/session/SessionTypes.h"
#include "game/track/TrackTypes.h"
#include "game/ui/OverlayTypes.h"

namespace game {

void RegisterGameTypes(engine::TypeRegistry& registry) {
    RegisterCoreTypes(registry);
    RegisterSaveTypes(registry);
    RegisterSessionTypes(registry);
    RegisterFlowTypes(registry);
    // The camera controller is registered directly, not through a subsystem function, so its type
    // and the name it is registered under are both given here.
    registry.Register<CameraController>("CameraController");
    RegisterCharacterTypes(registry);
    RegisterOverlayTypes(registry);
    RegisterTrackTypes(registry);
    RegisterPlayerTypes(registry);
    RegisterLevelTypes(registry);
    RegisterServicesTypes(registry);
    RegisterFeedbackTypes(registry);
}

}  // namespace game

#include "game/ui/OverlayTypes.h"

#include "engine/content/TypeRegistry.h"
#include "game/ui/Hud.h"
#include "game/ui/LevelStartUI.h"
#include "game/ui/TutorialCanvas.h"
#include "game/ui/TutorialHand.h"

namespace game {

void RegisterOverlayTypes(engine::TypeRegistry& registry) {
    registry.Register<Hud>("Hud");
    registry.Register<LevelStartUI>("LevelStartUI");
    registry.Register<TutorialCanvas>("TutorialCanvas");
    registry.Register<TutorialHand>("TutorialHand");
}

}  // namespace game

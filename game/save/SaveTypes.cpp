/*
 * Lets content loading create the save component by its name, "SaveLoadManager".
 */
#include "game/save/SaveTypes.h"

#include "engine/content/TypeRegistry.h"
#include "game/save/SaveLoadManager.h"

namespace game {

void RegisterSaveTypes(engine::TypeRegistry& registry) { registry.Register<SaveLoadManager>("SaveLoadManager"); }

}  // namespace game

/*
 * Ties the world's PathNetwork to this component's lifetime: opened at creation and, if the
 * service is still found, closed at destruction.
 */
#include "game/track/PathManager.h"

#include "engine/scene/World.h"
#include "game/track/PathNetwork.h"
#include "game/track/PathPiece.h"

namespace game {

void PathManager::OnCreate() { world().Service<PathNetwork>().Open(*this); }

void PathManager::OnDestroy() {
    if (PathNetwork* network = world().FindService<PathNetwork>()) network->Close(*this);
}

}  // namespace game

// PathManager: the root of a path network, with the arrows' authored directions. It opens the
// world's PathNetwork (PathNetwork.h) when it is created and closes it when it is destroyed
// with its scene.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/core/SDictionary.h"

namespace game {

class PathPiece;

class PathManager : public engine::Component {
public:
    // Authored: the piece each arrow's cell starts pointing to (the network's starting
    // arrowDirection; the network keeps the live one).
    SDictionary<engine::Vec3i, engine::Handle<PathPiece>> arrowDirection;

    void OnCreate() override;
    void OnDestroy() override;

    static void Describe(engine::TypeBuilder<PathManager>& t) {
        t.Field("arrowDirection", &PathManager::arrowDirection);
    }
};

}  // namespace game

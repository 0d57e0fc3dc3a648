// GameDesign: names the design asset a run plays with, in content/session.json. The session
// set-up (Session::Open) reads it; the component itself does nothing at run time.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "game/core/GameDesignAsset.h"

namespace game {

class GameDesign : public engine::Component {
public:
    // The design data; authored ("design"). A missing asset reads as an empty one (and is
    // logged once when the session opens).
    engine::AssetRef<GameDesignAsset> gameDesignAsset;

    static void Describe(engine::TypeBuilder<GameDesign>& t) { t.Field("gameDesignAsset", &GameDesign::gameDesignAsset); }
};

}  // namespace game

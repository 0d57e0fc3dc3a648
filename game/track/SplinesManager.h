// SplinesManager: marks the object of a level template under which every path segment lies
// and opens the world's SegmentRegistry with them (see SegmentRegistry.h) when it is
// created; it closes the registry when it is destroyed with its level.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace game {

class SplinesManager : public engine::Component {
public:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace game

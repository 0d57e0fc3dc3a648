/*
 * Hands the segments found under this object to the world's registry on creation and closes it on
 * destruction.
 */
#include "game/track/SplinesManager.h"

#include "engine/scene/World.h"
#include "game/track/PathSegment.h"
#include "game/track/SegmentRegistry.h"

namespace game {

void SplinesManager::OnCreate() {
    std::vector<engine::Handle<PathSegment>> segments;
    for (PathSegment* s : GetComponentsInChildren<PathSegment>()) segments.emplace_back(s);
    world().Service<SegmentRegistry>().Open(*this, std::move(segments));
}

void SplinesManager::OnDestroy() {
    // Passing itself lets the registry ignore a manager that another has since replaced.
    if (SegmentRegistry* registry = world().FindService<SegmentRegistry>()) registry->Close(*this);
}

}  // namespace game

#include "game/track/TrackTypes.h"

#include "engine/content/TypeRegistry.h"
#include "game/core/RunnerState.h"
#include "game/track/PathDeck.h"
#include "game/track/PathSegment.h"
#include "game/track/SplinesManager.h"

namespace game {

namespace {

// [{"hp":3,"pathCollapsed":false}, ...] in segment index order; empty without a registry.
nlohmann::json SegmentsSection(engine::World&) {
    nlohmann::json list = nlohmann::json::array();
    const SplinesManager* splines = SplinesManager::Instance();
    if (!splines) return list;
    for (const auto& handle : splines->pathSegments) {
        const PathSegment* s = handle.Get();
        if (!s) list.push_back(nullptr);
        else list.push_back({{"hp", s->hp}, {"pathCollapsed", s->pathCollapsed}});
    }
    return list;
}

}  // namespace

void RegisterTrackTypes(engine::TypeRegistry& registry) {
    registry.Register<SplinesManager>("SplinesManager");
    registry.Register<PathSegment>("PathSegment");
    registry.Register<PathDeck>("PathDeck");
    RunnerState::SetSection("segments", SegmentsSection);
}

}  // namespace game

/*
 * Registers the track's component types by name and gives the runner's state two functions that
 * describe the track as JSON. Both look their service up with FindService and test the result, so
 * a world without segments or a network still gives a valid section.
 */
#include "game/track/TrackTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/core/RunnerState.h"
#include "game/track/NodeArrow.h"
#include "game/track/PathDeck.h"
#include "game/track/PathManager.h"
#include "game/track/PathNetwork.h"
#include "game/track/PathPiece.h"
#include "game/track/PathSegment.h"
#include "game/track/SegmentRegistry.h"
#include "game/track/SplinesManager.h"

namespace game {

namespace {

// [{"hp":3,"pathCollapsed":false}, ...] in segment index order; empty while the registry is closed.
nlohmann::json SegmentsSection(engine::World& world) {
    nlohmann::json list = nlohmann::json::array();
    const SegmentRegistry* splines = world.FindService<SegmentRegistry>();
    if (!splines) return list;
    for (const auto& handle : splines->pathSegments()) {
        const PathSegment* s = handle.Get();
        // A destroyed segment is written as null, not dropped, so a place in the list stays the
        // segment's index: with the middle one of three gone, the last is still entry 2.
        if (!s) list.push_back(nullptr);
        else list.push_back({{"hp", s->hp}, {"pathCollapsed", s->pathCollapsed}});
    }
    return list;
}

// {"pieces": registered piece count, "arrows": [{"pos": [x, y, z], "pathIndex": i,
// "currentPath": piece object name or null}]}; null while the network is closed.
nlohmann::json NetworkSection(engine::World& world) {
    const PathNetwork* manager = world.FindService<PathNetwork>();
    // JSON null tells a closed network from an open one without arrows, which gives an empty
    // "arrows" array.
    if (!manager || !manager->isOpen()) return nullptr;
    nlohmann::json arrows = nlohmann::json::array();
    for (const NodeArrow* a : world.FindAll<NodeArrow>()) {
        const PathPiece* current = a->currentPath.Get();
        // Each inner pair starts with a string, so nlohmann::json makes an object of the list,
        // while the three numbers of "pos" become an array.
        arrows.push_back({{"pos", {a->pos.x, a->pos.y, a->pos.z}},
                          {"pathIndex", a->pathIndex},
                          {"currentPath", current ? nlohmann::json(current->object().name()) : nlohmann::json()}});
    }
    return {{"pieces", manager->pathList.size()}, {"arrows", arrows}};
}

}  // namespace

void RegisterTrackTypes(engine::TypeRegistry& registry) {
    registry.Register<SplinesManager>("SplinesManager");
    registry.Register<PathSegment>("PathSegment");
    registry.Register<PathDeck>("PathDeck");
    registry.Register<PathManager>("PathManager");
    registry.Register<PathPiece>("PathPiece");
    registry.Register<NodeArrow>("NodeArrow");
    RunnerState::SetSection("segments", SegmentsSection);
    RunnerState::SetSection("network", NetworkSection);
}

}  // namespace game

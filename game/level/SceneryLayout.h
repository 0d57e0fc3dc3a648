// SceneryLayout: where an environment's props stand beside the level's path, as plain
// geometry on the water plane (x, z), so it can be planned and tested without a world.
//
// Algorithm: an occupancy grid of kCell-unit cells covers the path and everything the level
// holds, widened by the farthest a prop may stand. Every keep-out rectangle (what the level
// draws, the camera's corridor), grown by `clearance`, blocks its cells. Walking the path
// samples in order, every `spacing` units of path a row is tried: on each side, with chance
// `density`, a kind is drawn by weight, then a scale, a distance from the path within the
// kind's range, a shift along the path of up to half a row and a turn. The prop's footprint
// (a disc of the kind's radius times the scale) must lie on free cells inside the grid; a
// prop that does not fit is tried again nearer or farther (up to kTries in all), then given
// up. A placed prop blocks its disc, so props never overlap each other. The walk stops at
// `maxProps`.
// Deterministic: the draws come from a small generator of our own seeded with `seed` (not the
// game's Random, whose sequence the simulation owns), so a level gets the same scenery on
// every run. The draws are integers and exact on every CPU; the geometry is float, so where
// a compiler fuses multiply-adds (aarch64) a prop may sit a hair apart, or rarely be given up
// at the edge of a blocked cell: scenery only, the simulation never reads it.
//
// Not here: the props themselves (templates, EnvironmentScenery), heights (every prop stands
// on the water plane).
#pragma once

#include "engine/math/Math.h"

#include <cstdint>
#include <vector>

namespace game {

class SceneryLayout {
public:
    static constexpr float kCell = 1.0f;  // world units per grid cell
    static constexpr int kTries = 3;
    // The grid is never larger than this many cells a side (a level far longer is covered
    // from its first path samples on, and the rest of it gets no props).
    static constexpr int kMaxCells = 2048;

    struct Kind {
        float weight = 1.0f;  // relative chance; 0 never drawn
        float radius = 1.0f;  // footprint at scale 1, world units
        float minDistance = 4.0f, maxDistance = 12.0f;  // from the path's centre line
        float minScale = 1.0f, maxScale = 1.0f;
    };
    struct Settings {
        float spacing = 4.0f;    // path length between rows (> 0)
        float density = 0.7f;    // chance of a prop on each side of a row, 0..1
        float clearance = 2.0f;  // free margin around every keep-out rectangle
        int32_t maxProps = 60;
    };
    // A point of the path's centre line and the unit direction along it, on the (x, z) plane.
    struct PathPoint {
        engine::Vec2 position{0.0f};
        engine::Vec2 forward{0.0f, 1.0f};
    };
    // An (x, z) rectangle no footprint may reach.
    struct Rect {
        engine::Vec2 min{0.0f}, max{0.0f};
    };
    struct Placement {
        int kind = 0;                     // index into the kinds
        engine::Vec2 position{0.0f};      // (x, z)
        float yawDegrees = 0.0f;          // about world up
        float scale = 1.0f;
    };

    // The placements for `path` (its points in order, about a unit apart or closer) around
    // `keepOut`; empty when there is no path or no kind with a weight.
    static std::vector<Placement> Place(const std::vector<PathPoint>& path, const std::vector<Rect>& keepOut,
                                        const std::vector<Kind>& kinds, const Settings& settings, uint64_t seed);
};

}  // namespace game

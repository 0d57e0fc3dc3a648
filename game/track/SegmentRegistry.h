// SegmentRegistry: the current level's path segments, by index. One per world
// (world().Service<SegmentRegistry>()); the level's SplinesManager fills it.
//
// The SplinesManager on the level template's `Path` object opens the registry when it is
// created, with every PathSegment on its object and its active descendants in hierarchy
// order — depth first, parent before children, siblings in order — and closes it when it is
// destroyed with its scene (the most recently opened one counts; closing by another does
// nothing). Index 0 is the segment the player starts on; the list never changes while open.
// The index operations ignore an index outside 0 .. segment count − 1 (and read as "not
// collapsed"); the player only passes the segment he is on. A closed registry holds no
// segments.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/scene/World.h"
#include "engine/spline/Spline.h"

#include <vector>

namespace game {

class PathSegment;
class SplinesManager;

class SegmentRegistry : public engine::WorldService {
public:
    explicit SegmentRegistry(engine::World&) {}

    void Open(const SplinesManager& owner, std::vector<engine::Handle<PathSegment>> segments);
    void Close(const SplinesManager& owner);
    // Whether a level's SplinesManager has opened the registry (and not closed it).
    bool isOpen() const { return owner_ != nullptr; }

    // In index order; an entry reads empty once its segment is destroyed.
    const std::vector<engine::Handle<PathSegment>>& pathSegments() const { return segments_; }
    int segmentCount() const { return static_cast<int>(segments_.size()); }
    PathSegment* segment(int index) const;

    // The spline of segment `index`; null past the last segment (how the player learns
    // there is no next one) and for a negative index.
    engine::Spline* GetSplineByIndex(int index) const;
    // The spline of the last segment; null when there is none.
    engine::Spline* GetLastSpline() const;
    void ScaleShatterByIndex(int index);
    void ResetShatterByIndex(int index);
    bool IsPathCollapsedByIndex(int index) const;

private:
    const SplinesManager* owner_ = nullptr;  // cleared by its Close, from its OnDestroy
    std::vector<engine::Handle<PathSegment>> segments_;
};

}  // namespace game

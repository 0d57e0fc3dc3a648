// SplinesManager: the registry of the current level's path segments, by index.
//
// It sits on the level template's object under which every segment lies. When it is created
// it becomes Instance() (the most recently created registry wins; Instance() reads null once
// that registry is destroyed with its scene) and collects every PathSegment on its object
// and its active descendants in hierarchy order — depth first, parent before children,
// siblings in order. Index 0 is the segment the player starts on; the list never changes.
// The index operations ignore an index outside 0 .. segment count − 1 (and read as "not
// collapsed"); the player only passes the segment he is on.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/spline/Spline.h"

#include <vector>

namespace game {

class PathSegment;

class SplinesManager : public engine::Component {
public:
    static SplinesManager* Instance();

    std::vector<engine::Handle<PathSegment>> pathSegments;

    // The spline of segment `index`; null past the last segment (how the player learns
    // there is no next one) and for a negative index.
    engine::Spline* GetSplineByIndex(int index) const;
    // The spline of the last segment; null when there is none.
    engine::Spline* GetLastSpline() const;
    void ScaleShatterByIndex(int index);
    void ResetShatterByIndex(int index);
    bool IsPathCollapsedByIndex(int index) const;

    int segmentCount() const { return static_cast<int>(pathSegments.size()); }
    PathSegment* segment(int index) const;

    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace game

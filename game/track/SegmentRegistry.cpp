/*
 * Turns a segment index into a segment, its spline, a hit or a reset for the level that has the
 * registry open. Lookups go through segment(), which checks the range and reads the handle, so a
 * bad index and a destroyed segment both come out as null and are skipped.
 */
#include "game/track/SegmentRegistry.h"

#include "game/track/PathSegment.h"
#include "game/track/SplinesManager.h"

namespace game {

void SegmentRegistry::Open(const SplinesManager& owner, std::vector<engine::Handle<PathSegment>> segments) {
    owner_ = &owner;
    segments_ = std::move(segments);
}

void SegmentRegistry::Close(const SplinesManager& owner) {
    // A manager that opened later has replaced owner_, so a late close by the earlier one must not
    // empty the new list.
    if (owner_ != &owner) return;
    owner_ = nullptr;
    segments_.clear();
}

PathSegment* SegmentRegistry::segment(int index) const {
    if (index < 0 || index >= segmentCount()) return nullptr;
    return segments_[static_cast<std::size_t>(index)].Get();
}

engine::Spline* SegmentRegistry::GetSplineByIndex(int index) const {
    PathSegment* s = segment(index);
    return s ? s->GetSpline() : nullptr;
}

// An empty list asks for index -1, which reads as null.
engine::Spline* SegmentRegistry::GetLastSpline() const { return GetSplineByIndex(segmentCount() - 1); }

void SegmentRegistry::ScaleShatterByIndex(int index) {
    if (PathSegment* s = segment(index)) s->ScaleShatter();
}

void SegmentRegistry::ResetShatterByIndex(int index) {
    if (PathSegment* s = segment(index)) s->ResetShatter();
}

bool SegmentRegistry::IsPathCollapsedByIndex(int index) const {
    PathSegment* s = segment(index);
    return s && s->pathCollapsed;
}

}  // namespace game

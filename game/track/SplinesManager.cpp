/*
 * Gives access to a level's path segments by index. The list is gathered once at creation, and the
 * index operations go through segment(), which turns a bad index or a destroyed segment into null
 * for them to test.
 */
#include "game/track/SplinesManager.h"

#include "game/track/PathSegment.h"

namespace game {

namespace {
engine::Handle<SplinesManager>& LiveSplinesManager() {
    static engine::Handle<SplinesManager> instance;
    return instance;
}
}  // namespace

SplinesManager* SplinesManager::Instance() { return LiveSplinesManager().Get(); }

void SplinesManager::OnCreate() {
    LiveSplinesManager() = this;
    pathSegments.clear();
    for (PathSegment* s : GetComponentsInChildren<PathSegment>()) pathSegments.emplace_back(s);
}

void SplinesManager::OnDestroy() {
    // Clears the shared handle only if it still points here, so a registry created later stays in
    // place.
    if (LiveSplinesManager() == this) LiveSplinesManager() = nullptr;
}

PathSegment* SplinesManager::segment(int index) const {
    // Tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || index >= segmentCount()) return nullptr;
    return pathSegments[static_cast<std::size_t>(index)].Get();
}

engine::Spline* SplinesManager::GetSplineByIndex(int index) const {
    PathSegment* s = segment(index);
    return s ? s->GetSpline() : nullptr;
}

// With no segments this asks for index -1 and gets null.
engine::Spline* SplinesManager::GetLastSpline() const { return GetSplineByIndex(segmentCount() - 1); }

void SplinesManager::ScaleShatterByIndex(int index) {
    if (PathSegment* s = segment(index)) s->ScaleShatter();
}

void SplinesManager::ResetShatterByIndex(int index) {
    if (PathSegment* s = segment(index)) s->ResetShatter();
}

bool SplinesManager::IsPathCollapsedByIndex(int index) const {
    PathSegment* s = segment(index);
    return s && s->pathCollapsed;
}

}  // namespace game

/*
 * Runs a button's bound actions and tests whether a point hits it. UiSystem::ButtonAt() asks
 * Contains() to find the button, and UiSystem::OnPhase() then calls Click() on the one it found.
 */
#include "engine/ui/UiButton.h"

#include "engine/platform/Log.h"
#include "engine/ui/UiRect.h"

namespace engine {

void UiButton::Click() {
    ++clicks_;
    ObjectHandle self(object());
    // Indexed, with the size read again on each pass, because an action may change the list.
    for (std::size_t i = 0; i < onClick.size(); ++i) {
        // Copy: an action may destroy this button (a scene reload is deferred, but an
        // operation may still change the list).
        UiAction a = onClick[i];
        Object* target = a.target == ObjectHandle() ? self.Get() : a.target.Get();
        if (!target) {
            Log::Warn("button '" + (self ? self->Path() : std::string("?")) + "': the target of '" + a.call.name +
                      "' no longer exists");
            continue;
        }
        if (!UiMethods::Global().Invoke(a.call.name, *target))
            Log::Warn("button '" + (self ? self->Path() : std::string("?")) + "': '" + target->Path() +
                      "' has no component for '" + a.call.name + "'");
        // The action may have destroyed this button's object, and then onClick must not be touched
        // again.
        if (!self) return;
    }
}

bool UiButton::Contains(Vec2 p) const {
    const UiRect* r = GetComponent<UiRect>();
    if (!r) return false;
    Vec3 local = transform().InverseTransformPoint(Vec3(p, 0.0f));
    Vec2 size = r->pixelSize();
    Vec2 lo = -r->pivot * size, hi = (Vec2(1.0f) - r->pivot) * size;
    // Edges count as inside.
    return local.x >= lo.x && local.x <= hi.x && local.y >= lo.y && local.y <= hi.y;
}

}  // namespace engine

// An overlay button: a click runs the operations bound to it in content.
//
// Model: a click is a release of the primary pointer inside the button's rectangle (its
// UiRect, turned and scaled with its transform), while the button is `interactable`,
// enabled, on an active object, and on a shown canvas. Only the topmost button under the
// pointer is clicked (the one drawn last). A click runs each action of `onClick` in order:
// the named operation (UiMethods) on `target`, or on the button's own object when the
// target is empty. A target that no longer exists or lacks the component is skipped with a
// warning naming the button.
// Authored fields: onClick (a list of {"target": path, "call": "Type.Method"}), interactable.
//
// Not here: hover or pressed looks, keyboard focus, drag cancellation.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiMethods.h"

#include <vector>

namespace engine {

struct UiAction {
    ObjectHandle target;
    UiCall call;
    static void Describe(TypeBuilder<UiAction>& t) { t.Field("target", &UiAction::target).Field("call", &UiAction::call); }
};

class UiButton : public Component {
public:
    std::vector<UiAction> onClick;
    bool interactable = true;

    static void Describe(TypeBuilder<UiButton>& t) {
        t.Field("onClick", &UiButton::onClick).Field("interactable", &UiButton::interactable);
    }

    // Runs the bound actions (what a click does).
    void Click();
    // Whether a screen point (pixels) is inside the button's rectangle.
    bool Contains(Vec2 screenPoint) const;
    int clicks() const { return clicks_; }

private:
    int clicks_ = 0;
};

}  // namespace engine

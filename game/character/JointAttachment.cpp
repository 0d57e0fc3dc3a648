/*
 * Hangs the object on its joint once, when the component starts.
 */
#include "game/character/JointAttachment.h"

#include "engine/scene/Object.h"

namespace game {

void JointAttachment::OnStart() {
    if (engine::Object* target = joint.Get()) object().SetParent(target, /*keepWorldPose=*/false);
}

}  // namespace game

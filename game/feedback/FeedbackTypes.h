// Registration of the feedback layer: the sound director, the settings panel and its
// button operations, and the `--state` section "sound".
#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

void RegisterFeedbackTypes(engine::TypeRegistry& registry);

}  // namespace game

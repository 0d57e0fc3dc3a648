/*
 * Makes the feedback components creatable by name through the type registry and binds the settings
 * panel's button operations to names. It also adds a "sound" section to the runner's state, filled
 * by a function that looks up the audio service and the sound director in the world it is given.
 */
#include "game/feedback/FeedbackTypes.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/Haptics.h"
#include "engine/content/TypeRegistry.h"
#include "engine/scene/World.h"
#include "engine/ui/UiMethods.h"
#include "game/core/RunnerState.h"
#include "game/feedback/HitFeedback.h"
#include "game/feedback/SettingsPanel.h"
#include "game/feedback/SoundDirector.h"

namespace game {

namespace {

// `--state` section: the music, the voices sounding and the player's switches.
nlohmann::json SoundSection(engine::World& world) {
    const engine::AudioSystem* audio = world.FindService<engine::AudioSystem>();
    const SoundDirector* director = world.FindFirst<SoundDirector>();
    // Without an audio service both keys are still written, with zero voices.
    nlohmann::json state = {{"music", audio ? audio->music() : std::string()},
                            {"voices", audio ? audio->playingVoices() : 0}};
    // With no director in the world the "settings" key is left out, so a reader must allow for its
    // absence.
    if (director) {
        const GameSettings& s = director->settings();
        state["settings"] = {{"sound", s.sound}, {"music", s.music}, {"haptics", s.haptics}};
    }
    return state;
}

}  // namespace

void RegisterFeedbackTypes(engine::TypeRegistry& registry) {
    registry.Register<SoundDirector>("SoundDirector");
    registry.Register<SettingsPanel>("SettingsPanel");
    registry.Register<HitFeedback>("HitFeedback");

    // These bindings go into a global table, not the registry passed in. The names are plain
    // strings, so renaming a C++ method does not change them.
    engine::UiMethods& methods = engine::UiMethods::Global();
    methods.Register<SettingsPanel>("SettingsPanel", "Open", &SettingsPanel::Open);
    methods.Register<SettingsPanel>("SettingsPanel", "Close", &SettingsPanel::Close);
    methods.Register<SettingsPanel>("SettingsPanel", "ToggleSound", &SettingsPanel::ToggleSound);
    methods.Register<SettingsPanel>("SettingsPanel", "ToggleMusic", &SettingsPanel::ToggleMusic);
    methods.Register<SettingsPanel>("SettingsPanel", "ToggleHaptics", &SettingsPanel::ToggleHaptics);

    RunnerState::SetSection("sound", SoundSection);
}

}  // namespace game

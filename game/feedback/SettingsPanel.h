// SettingsPanel: the sound, music and vibration switches, opened from the level-start
// overlay's settings button.
//
// The panel is its own canvas, hidden (disabled) until Open; a full-screen backdrop button
// behind the switches closes it, so no tap while it is open reaches the game. Each toggle
// flips one switch through the SoundDirector (applied at once, written to the settings
// file) and rewrites its label: "SOUND: ON" / "SOUND: OFF", "MUSIC: …", "VIBRATION: …".
// Button operations (UiMethods): SettingsPanel.Open, .Close, .ToggleSound, .ToggleMusic,
// .ToggleHaptics.
// Authored fields: director (the SoundDirector's object), soundLabel, musicLabel,
// hapticsLabel (the toggles' texts).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiText.h"
#include "game/feedback/SoundDirector.h"

namespace game {

class SettingsPanel : public engine::Component {
public:
    engine::Handle<SoundDirector> director;
    engine::Handle<engine::UiText> soundLabel;
    engine::Handle<engine::UiText> musicLabel;
    engine::Handle<engine::UiText> hapticsLabel;

    static void Describe(engine::TypeBuilder<SettingsPanel>& t) {
        t.Field("director", &SettingsPanel::director)
            .Field("soundLabel", &SettingsPanel::soundLabel)
            .Field("musicLabel", &SettingsPanel::musicLabel)
            .Field("hapticsLabel", &SettingsPanel::hapticsLabel);
    }

    void OnCreate() override;

    void Open();
    void Close();
    void ToggleSound();
    void ToggleMusic();
    void ToggleHaptics();
    bool open() const;

private:
    void Change(bool GameSettings::*which);
    void WriteLabels();

    engine::Handle<engine::Canvas> canvas_;
};

}  // namespace game

// SettingsPanel: the sound, music and vibration switches, opened from the level-start
// overlay's settings button.
//
// The panel is its own canvas, hidden (disabled) until Open; a full-screen backdrop button
// behind the switches closes it, so no tap while it is open reaches the game. Each toggle
// flips one switch through the SoundDirector (applied at once, written to the settings
// file) and rewrites its look: the label "SOUND: ON" / "SOUND: OFF", "MUSIC: …",
// "VIBRATION: …", the switch's background in onColor or offColor and the label's text in
// onTextColor or offTextColor, so an OFF switch reads as off before its word is read.
// Button operations (UiMethods): SettingsPanel.Open, .Close, .ToggleSound, .ToggleMusic,
// .ToggleHaptics.
// Authored fields: director (the SoundDirector's object), soundLabel, musicLabel,
// hapticsLabel (the toggles' texts; each label's parent's UiImage is its switch's
// background), onColor, offColor, onTextColor, offTextColor.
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
    engine::Color onColor{0.208f, 0.761f, 0.290f, 1.0f};   // #35c24a
    engine::Color offColor{0.353f, 0.380f, 0.435f, 1.0f};  // #5a616f
    engine::Color onTextColor{1, 1, 1, 1};
    engine::Color offTextColor{0.784f, 0.800f, 0.831f, 1.0f};  // #c8ccd4

    static void Describe(engine::TypeBuilder<SettingsPanel>& t) {
        t.Field("director", &SettingsPanel::director)
            .Field("soundLabel", &SettingsPanel::soundLabel)
            .Field("musicLabel", &SettingsPanel::musicLabel)
            .Field("hapticsLabel", &SettingsPanel::hapticsLabel)
            .Field("onColor", &SettingsPanel::onColor)
            .Field("offColor", &SettingsPanel::offColor)
            .Field("onTextColor", &SettingsPanel::onTextColor)
            .Field("offTextColor", &SettingsPanel::offTextColor);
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
    void Show(engine::UiText* label, const char* name, bool on) const;

    engine::Handle<engine::Canvas> canvas_;
};

}  // namespace game

/*
 * Shows and hides the settings canvas and flips the player's switches. The panel keeps no copy of
 * them: each toggle reads the director's settings, hands back a changed set and rewrites the
 * labels from what the director then holds.
 */
#include "game/feedback/SettingsPanel.h"

#include "engine/scene/Object.h"
#include "engine/ui/UiImage.h"

namespace game {

void SettingsPanel::OnCreate() { canvas_ = engine::Handle<engine::Canvas>(GetComponent<engine::Canvas>()); }

bool SettingsPanel::open() const {
    const engine::Canvas* c = canvas_.Get();
    return c && c->enabled();
}

void SettingsPanel::Open() {
    WriteLabels();
    if (engine::Canvas* c = canvas_.Get()) c->SetEnabled(true);
}

void SettingsPanel::Close() {
    if (engine::Canvas* c = canvas_.Get()) c->SetEnabled(false);
}

void SettingsPanel::ToggleSound() { Change(&GameSettings::sound); }
void SettingsPanel::ToggleMusic() { Change(&GameSettings::music); }
void SettingsPanel::ToggleHaptics() { Change(&GameSettings::haptics); }

// The member pointer picks the one switch to flip, so the other two go back unchanged. Without a
// director nothing happens.
void SettingsPanel::Change(bool GameSettings::*which) {
    SoundDirector* d = director.Get();
    if (!d) return;
    GameSettings s = d->settings();
    s.*which = !(s.*which);
    d->SetSettings(s);
    WriteLabels();
}

void SettingsPanel::WriteLabels() {
    const SoundDirector* d = director.Get();
    // With no director the labels show the defaults, all ON.
    const GameSettings s = d ? d->settings() : GameSettings{};
    Show(soundLabel.Get(), "SOUND", s.sound);
    Show(musicLabel.Get(), "MUSIC", s.music);
    Show(hapticsLabel.Get(), "VIBRATION", s.haptics);
}

void SettingsPanel::Show(engine::UiText* label, const char* name, bool on) const {
    if (!label) return;
    label->text = std::string(name) + (on ? ": ON" : ": OFF");
    label->color = on ? onTextColor : offTextColor;
    // The tinted background is an image on the label's direct parent; without one only the text
    // changes.
    if (engine::Object* button = label->object().parent())
        if (engine::UiImage* background = button->GetComponent<engine::UiImage>())
            background->color = on ? onColor : offColor;
}

}  // namespace game

#include "game/feedback/SettingsPanel.h"

namespace game {

namespace {

void Label(engine::UiText* text, const char* name, bool on) {
    if (text) text->text = std::string(name) + (on ? ": ON" : ": OFF");
}

}  // namespace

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
    const GameSettings s = d ? d->settings() : GameSettings{};
    Label(soundLabel.Get(), "SOUND", s.sound);
    Label(musicLabel.Get(), "MUSIC", s.music);
    Label(hapticsLabel.Get(), "VIBRATION", s.haptics);
}

}  // namespace game

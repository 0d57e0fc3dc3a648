// The player's switches: sound effects, music and vibration, kept in their own small file.
//
// Model: `settings.json` in the data directory, apart from the save file (whose format
// stays as it is), e.g. {"version":1,"sound":true,"music":false,"haptics":true}. Missing
// keys read as on (the defaults), unknown keys are ignored, so a newer game's file still
// reads. A file that is not such an object (torn, garbled, a switch that is not true or
// false) is damaged: Load moves it aside to "settings.json.unreadable" (or "-2", "-3"...,
// never replacing an earlier one) with one error line and returns the defaults; if it
// cannot be moved it is left alone and Save refuses to replace it. A file that cannot be read
// for a moment (EIO, permission denied: Files::ReadFailure::Unreadable) was not proven
// damaged: it is kept, one error line says so, the defaults play, and Save reads it again
// first, replacing it only once it reads (or is gone). A bad value is quoted clipped and
// escaped. Save writes atomically (engine::Files), so a crash leaves the old file or the new one.
//
// Not here: applying the switches (SoundDirector), the panel (SettingsPanel).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace game {

struct GameSettings {
    bool sound = true;
    bool music = true;
    bool haptics = true;

    bool operator==(const GameSettings&) const = default;
};

class GameSettingsFile {
public:
    static constexpr const char* kFileName = "settings.json";
    static constexpr std::size_t kMaxBytes = 4096;

    // The switches from the data directory's file; defaults when it is absent or damaged.
    static GameSettings Load();
    // False (with the reason) when the file could not be written.
    static bool Save(const GameSettings& settings, std::string* error = nullptr);

    static std::optional<GameSettings> Parse(std::string_view text, std::string* error);
    static std::string Format(const GameSettings& settings);
};

}  // namespace game

// Fuzz target: the settings reader (settings.json, GameSettingsFile::Parse) on raw bytes.
// Properties: reading never crashes; a refused file gets one message, clipped and free of raw
// control bytes; accepted switches, written back as the game writes them, read back the same.
#include "fuzz/FuzzSupport.h"
#include "game/feedback/GameSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<game::GameSettings> settings = game::GameSettingsFile::Parse(text, &error);
    if (!settings) {
        fuzz::Require(!error.empty(), "a refused file says why");
        fuzz::Require(error.size() < 256, "a message quotes the file clipped");
        for (char c : error) fuzz::Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, "no raw control byte in a message");
        return 0;
    }
    const std::string written = game::GameSettingsFile::Format(*settings);
    std::string why;
    const std::optional<game::GameSettings> again = game::GameSettingsFile::Parse(written, &why);
    fuzz::Require(again && *again == *settings, "written switches read back the same");
    return 0;
}

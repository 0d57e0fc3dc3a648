#include "game/feedback/GameSettings.h"

#include "engine/platform/DataDirectory.h"
#include "engine/platform/EchoText.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

#include <nlohmann/json.hpp>

namespace game {

namespace {

// Set when a damaged file could not be moved aside: it must not be overwritten.
bool& DamagedInTheWay() {
    static bool inTheWay = false;
    return inTheWay;
}

// Set when the file could not be read for a moment (EIO, EACCES...): it may hold the player's
// switches, so it is neither set aside nor replaced until it reads again.
bool& UnreadInTheWay() {
    static bool inTheWay = false;
    return inTheWay;
}

// A value quoted back in a message: clipped and escaped, whatever the file holds.
std::string Echo(const nlohmann::json& value) { return engine::EchoText(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)); }

}  // namespace

std::optional<GameSettings> GameSettingsFile::Parse(std::string_view text, std::string* error) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        if (error) *error = "not a JSON object";
        return std::nullopt;
    }
    GameSettings s;
    for (auto [key, field] : {std::pair{"sound", &s.sound}, {"music", &s.music}, {"haptics", &s.haptics}}) {
        auto it = j.find(key);
        if (it == j.end()) continue;
        if (!it->is_boolean()) {
            if (error) *error = std::string(key) + ": expected true or false, got " + Echo(*it);
            return std::nullopt;
        }
        *field = it->get<bool>();
    }
    return s;
}

std::string GameSettingsFile::Format(const GameSettings& s) {
    nlohmann::ordered_json j = {{"version", 1}, {"sound", s.sound}, {"music", s.music}, {"haptics", s.haptics}};
    return j.dump() + "\n";
}

GameSettings GameSettingsFile::Load() {
    DamagedInTheWay() = false;
    UnreadInTheWay() = false;
    const std::filesystem::path path = engine::DataDirectory::PathOf(kFileName);
    engine::Files::ReadFailure failure;
    std::optional<std::string> text = engine::Files::Read(path, kMaxBytes, failure);
    if (!text && failure.kind == engine::Files::ReadFailure::Kind::Missing) return {};
    if (!text && failure.kind == engine::Files::ReadFailure::Kind::Unreadable) {
        UnreadInTheWay() = true;
        engine::Log::Error("settings file '" + path.string() + "' cannot be read now (" + failure.reason +
                           "); playing with the defaults, the file is kept and read again before it is replaced");
        return {};
    }
    std::string why = text ? std::string() : failure.reason;
    std::optional<GameSettings> settings = text ? Parse(*text, &why) : std::nullopt;
    if (settings) return *settings;
    std::string moveError;
    std::filesystem::path aside = engine::Files::MoveAside(path, "unreadable", &moveError);
    if (aside.empty()) {
        DamagedInTheWay() = true;
        engine::Log::Error("settings file '" + path.string() + "' cannot be read (" + why + ") and could not be moved aside (" +
                           moveError + "); playing with the defaults, changes are not saved");
    } else {
        engine::Log::Error("settings file '" + path.string() + "' cannot be read (" + why + "); moved it to '" + aside.string() +
                           "', playing with the defaults");
    }
    return {};
}

bool GameSettingsFile::Save(const GameSettings& settings, std::string* error) {
    const std::filesystem::path path = engine::DataDirectory::PathOf(kFileName);
    if (DamagedInTheWay()) {
        if (error) *error = "the damaged settings file '" + path.string() + "' is still in the way";
        return false;
    }
    if (UnreadInTheWay()) {
        // Replaced only once it reads again (its switches then give way to the player's new
        // choice) or is gone; a file now damaged is set aside as at load.
        engine::Files::ReadFailure failure;
        std::optional<std::string> text = engine::Files::Read(path, kMaxBytes, failure);
        if (!text && failure.kind == engine::Files::ReadFailure::Kind::Unreadable) {
            if (error) *error = "the settings file '" + path.string() + "' still cannot be read (" + failure.reason + "); it is kept";
            return false;
        }
        UnreadInTheWay() = false;
        if (text && !Parse(*text, nullptr)) {
            std::string moveError;
            if (engine::Files::MoveAside(path, "unreadable", &moveError).empty()) {
                DamagedInTheWay() = true;
                if (error) *error = moveError;
                return false;
            }
        }
    }
    return engine::Files::WriteAtomic(path, Format(settings), error);
}

}  // namespace game

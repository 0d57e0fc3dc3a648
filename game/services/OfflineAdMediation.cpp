/*
 * Keeps ad-mediation settings in memory in place of a vendor SDK. Each call stores its value and
 * appends its own name to calls_, so repeats stay visible there while the stored values show just
 * the latest.
 */
#include "game/services/OfflineAdMediation.h"

#include "engine/platform/Log.h"

namespace game {

void OfflineAdMediation::SetSdkKey(const std::string& key) {
    sdkKey_ = key;
    calls_.emplace_back("SetSdkKey");
}

void OfflineAdMediation::SetUserId(const std::string& userId) {
    userId_ = userId;
    calls_.emplace_back("SetUserId");
}

void OfflineAdMediation::SetVerboseLogging(bool on) {
    verbose_ = on;
    calls_.emplace_back("SetVerboseLogging");
}

void OfflineAdMediation::Initialize() {
    // Neither earlier setters nor a first call are required: unset strings are logged as "not
    // set", and a repeat adds another entry.
    initialized_ = true;
    calls_.emplace_back("Initialize");
    // A stand-in's start is chatter for a developer, not news for a player: debug.
    engine::Log::Debug(
        std::string("ad mediation: no ad network is linked into this build; initialised with the SDK key ") +
        (sdkKey_.empty() ? "not set" : "set") + ", the user id " + (userId_.empty() ? "not set" : "set") +
        ", verbose logging " + (verbose_ ? "on" : "off"));
}

}  // namespace game

// A table of named cues: what a game plays when it asks for "throw_whoosh" or "gem".
//
// Model: an asset (a SoundBank on the root of a content file such as "sounds/cues") maps cue
// names to a SoundCue: one or more clip variants (played in turn, so a repeated cue does not
// sound mechanical), a gain, a pitch and a random pitch spread, and whether the cue loops.
// The game names cues; designers tune the mix here without touching code. Loading checks
// every clip name and every range at its field
// ("sounds/cues.json: cues: SoundBank.cues.gem.volume: must be within 0 .. 1, got 1.5").
//
// Not here: playing (AudioSystem), the clips' files (SoundLibrary).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SoundCue {
    std::vector<std::string> clips;  // variants, played in turn; at least one
    float volume = 1.0f;             // 0..1
    float pitch = 1.0f;              // 0.25..4, a playback-rate factor
    float pitchJitter = 0.0f;        // 0..0.5: each play's pitch is pitch × (1 ± up to this)
    bool loop = false;

    static void Describe(TypeBuilder<SoundCue>& t) {
        t.Field("clips", &SoundCue::clips)
            .Field("volume", &SoundCue::volume)
            .Field("pitch", &SoundCue::pitch)
            .Field("pitchJitter", &SoundCue::pitchJitter)
            .Field("loop", &SoundCue::loop);
    }
};

class SoundBank : public Component {
public:
    std::map<std::string, SoundCue> cues;

    // The cue, or null if the bank has none of that name.
    const SoundCue* Find(std::string_view name) const;

    bool CheckFields(LoadContext& ctx);
    static void Describe(TypeBuilder<SoundBank>& t) { t.Field("cues", &SoundBank::cues); }
};

}  // namespace engine

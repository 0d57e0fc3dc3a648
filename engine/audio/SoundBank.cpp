/*
 * Looks up cues by name and checks a loaded bank. The check goes through every cue and reports
 * each problem at its own field instead of stopping at the first, so one load shows all the
 * mistakes.
 */
#include "engine/audio/SoundBank.h"

#include "engine/audio/SoundLibrary.h"

#include <cmath>
#include <cstdio>

namespace engine {

const SoundCue* SoundBank::Find(std::string_view name) const {
    auto it = cues.find(std::string(name));
    return it == cues.end() ? nullptr : &it->second;
}

bool SoundBank::CheckFields(LoadContext& ctx) {
    bool ok = true;
    FieldScope inCues(ctx, "cues");
    for (auto& [name, cue] : cues) {
        FieldScope inCue(ctx, name);
        // Both bounds are allowed: a pitch of 0.25 passes, 0.2 is reported. NaN and infinity fail
        // the finite test.
        auto range = [&](const char* field, float v, float lo, float hi) {
            if (std::isfinite(v) && v >= lo && v <= hi) return;
            FieldScope f(ctx, field);
            char msg[96];
            std::snprintf(msg, sizeof msg, "must be within %g .. %g, got %g", lo, hi, v);
            ctx.Error(msg);
            ok = false;
        };
        range("volume", cue.volume, 0.0f, 1.0f);
        range("pitch", cue.pitch, 0.25f, 4.0f);
        range("pitchJitter", cue.pitchJitter, 0.0f, 0.5f);
        FieldScope f(ctx, "clips");
        if (cue.clips.empty()) {
            ctx.Error("a cue needs at least one clip");
            ok = false;
        }
        for (std::size_t i = 0; i < cue.clips.size(); ++i) {
            if (SoundLibrary::ValidName(cue.clips[i])) continue;
            // The index joins the field path, so a bad second clip is reported at clips[1].
            FieldScope at(ctx, "[" + std::to_string(i) + "]");
            ctx.Error("'" + cue.clips[i] + "' is not a sound name (lower-case letters, digits and underscores)");
            ok = false;
        }
    }
    return ok;
}

}  // namespace engine

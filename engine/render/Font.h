// The text font: glyph shapes and metrics of one TrueType font, rasterised on demand into
// the shared signed-distance atlas.
//
// Model: metrics are in ems (1 = the font's em square); a glyph's box is relative to the pen
// on the baseline, y up, and includes the distance field's padding, so a quad drawn over the
// box with the glyph's atlas region shows the glyph with soft edges. A glyph is rasterised
// the first time it is asked for, so only the characters a game shows cost start-up time.
// Characters the font lacks draw as '?'.
// Default() is the game's font (DejaVu Sans, copied into the build directory at build time):
// the path given to SetDefaultPath, else the copy in the build tree. Without a font file
// every glyph is invisible with a fixed advance and one error line is logged, so layout
// still works and nothing crashes.
//
// Not here: font fallback chains, shaping of complex scripts, bitmap fonts.
#pragma once

#include "engine/math/Math.h"

#include <cstdint>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SdfAtlas;

struct Glyph {
    float advance = 0.5f;     // ems
    Vec2 boxMin{0.0f};        // ems, bottom-left of the drawn quad relative to the pen
    Vec2 boxMax{0.0f};        // ems, top-right
    Vec2 uvMin{0.0f};         // atlas coordinates of the top-left of the quad
    Vec2 uvMax{0.0f};         // atlas coordinates of the bottom-right
    bool visible = false;     // false for spaces and for glyphs that could not be rasterised
};

class Font {
public:
    // Pixels per em in the atlas, and the distance range (pixels each side of the edge).
    static constexpr int kAtlasEm = 40;
    static constexpr int kPadding = 5;

    explicit Font(SdfAtlas& atlas);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    static Font& Default();
    // Where Default() loads from; call before its first use.
    static void SetDefaultPath(std::string path);

    // Loads a TrueType file; false (with `error` set) if it is missing or not a font.
    bool Load(const std::string& path, std::string* error = nullptr);
    bool loaded() const { return !data_.empty(); }

    const Glyph& GetGlyph(uint32_t codepoint);
    // Extra advance between two characters, in ems (usually 0 or slightly negative).
    float Kerning(uint32_t left, uint32_t right) const;
    float ascent() const { return ascent_; }    // ems above the baseline
    float descent() const { return descent_; }  // ems below the baseline, negative
    float lineGap() const { return lineGap_; }
    float lineHeight() const { return ascent_ - descent_ + lineGap_; }

private:
    struct Impl;
    SdfAtlas& atlas_;
    std::unique_ptr<Impl> impl_;
    std::vector<unsigned char> data_;
    std::unordered_map<uint32_t, Glyph> glyphs_;  // node-based: references stay valid
    mutable std::unordered_map<uint64_t, float> kerning_;
    float ascent_ = 0.8f, descent_ = -0.2f, lineGap_ = 0.0f;
};

}  // namespace engine

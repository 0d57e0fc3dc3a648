/*
 * Loads a TrueType file through stb_truetype and turns characters into measured glyphs in the
 * signed-distance atlas. Load parses the file and fixes the scales; GetGlyph rasterises a
 * character on its first request and caches it, and Kerning caches pairs likewise. With no font
 * loaded, both answer without calling stb_truetype, so layout can still run.
 */
#include "engine/render/Font.h"

#include "engine/platform/Log.h"
#include "engine/render/SdfAtlas.h"

#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wcast-qual"
#endif
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#ifndef FF_FONT_FILE
#define FF_FONT_FILE "fonts/DejaVuSans.ttf"
#endif

namespace engine {

struct Font::Impl {
    stbtt_fontinfo info{};
    float pixelScale = 0.0f;  // font units to atlas pixels
    float emScale = 0.0f;     // font units to ems
};

namespace {
std::string& DefaultPath() {
    static std::string path = FF_FONT_FILE;
    return path;
}
}  // namespace

Font::Font(SdfAtlas& atlas) : atlas_(atlas), impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
Font::~Font() = default;

void Font::SetDefaultPath(std::string path) { DefaultPath() = std::move(path); }

Font& Font::Default() {
    static Font font(SdfAtlas::Shared());
    static bool tried = false;
    // One attempt per process: a failure is logged once and not retried, and a path set afterwards
    // has no effect here.
    if (!tried) {
        tried = true;
        std::string error;
        if (!font.Load(DefaultPath(), &error)) Log::Error("font: " + error + "; text will not be drawn");
    }
    return font;
}

bool Font::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open '" + path + "'";
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The font header takes 12 bytes, so a shorter file is rejected before stb_truetype would read
    // past its end.
    int offset = bytes.size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(bytes.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl_->info, bytes.data(), offset)) {
        if (error) *error = "'" + path + "' is not a TrueType font";
        return false;
    }
    data_ = std::move(bytes);
    // stbtt keeps a pointer into the data; re-initialise on the moved buffer.
    stbtt_InitFont(&impl_->info, data_.data(), offset);
    impl_->pixelScale = stbtt_ScaleForMappingEmToPixels(&impl_->info, float(kAtlasEm));
    impl_->emScale = stbtt_ScaleForMappingEmToPixels(&impl_->info, 1.0f);
    int asc, desc, gap;
    stbtt_GetFontVMetrics(&impl_->info, &asc, &desc, &gap);
    ascent_ = float(asc) * impl_->emScale;
    descent_ = float(desc) * impl_->emScale;
    lineGap_ = float(gap) * impl_->emScale;
    // Cached entries describe the previous font, or the placeholders handed out before one was
    // loaded.
    glyphs_.clear();
    kerning_.clear();
    return true;
}

const Glyph& Font::GetGlyph(uint32_t codepoint) {
    auto it = glyphs_.find(codepoint);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    if (!loaded()) {
        g.advance = 0.55f;
        return glyphs_.emplace(codepoint, g).first->second;
    }
    int index = stbtt_FindGlyphIndex(&impl_->info, int(codepoint));
    // Index 0 means the font lacks the character. '?' is excluded because its own fallback would
    // recurse without end.
    if (index == 0 && codepoint != '?' && codepoint > ' ') {
        // The copy shares the atlas region of '?', so many missing characters cost one
        // rasterisation.
        Glyph fallback = GetGlyph('?');
        return glyphs_.emplace(codepoint, fallback).first->second;
    }
    int adv, lsb;
    stbtt_GetGlyphHMetrics(&impl_->info, index, &adv, &lsb);
    g.advance = float(adv) * impl_->emScale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // The edge is stored as 128 and the value falls by 128 / 5 = 25.6 per pixel, reaching 0
    // exactly at the padding's outer border.
    unsigned char* sdf = stbtt_GetGlyphSDF(&impl_->info, impl_->pixelScale, index, kPadding, 128,
                                           128.0f / float(kPadding), &w, &h, &xoff, &yoff);
    // Null for a glyph without an outline, such as a space: it keeps its advance and stays
    // invisible.
    if (sdf) {
        int x, y;
        if (atlas_.Allocate(w, h, x, y)) {
            atlas_.Write(x, y, w, h, sdf, w);
            float em = float(kAtlasEm);
            // Bitmap offsets run downward from the baseline, hence the signs: yoff -35 and h 50
            // give a box from -0.375 to 0.875 em.
            g.boxMin = Vec2(float(xoff) / em, -float(yoff + h) / em);
            g.boxMax = Vec2(float(xoff + w) / em, -float(yoff) / em);
            g.uvMin = atlas_.Uv(float(x), float(y));
            g.uvMax = atlas_.Uv(float(x + w), float(y + h));
            g.visible = true;
        } else {
            static bool warned = false;
            if (!warned) Log::Warn("font: glyph atlas is full; further characters are not drawn");
            warned = true;
        }
        stbtt_FreeSDF(sdf, nullptr);
    }
    return glyphs_.emplace(codepoint, g).first->second;
}

float Font::Kerning(uint32_t left, uint32_t right) const {
    if (!loaded()) return 0.0f;
    // The left character fills the high half, so "AV" and "VA" have separate entries.
    uint64_t key = (uint64_t(left) << 32) | right;
    auto it = kerning_.find(key);
    if (it != kerning_.end()) return it->second;
    float k = float(stbtt_GetCodepointKernAdvance(&impl_->info, int(left), int(right))) * impl_->emScale;
    kerning_.emplace(key, k);
    return k;
}

}  // namespace engine

// One shared single-channel texture atlas of signed-distance images: font glyphs and the
// built-in overlay pictures.
//
// Model: the atlas is a square of 8-bit texels; each texel holds the distance to the edge of
// the shape it belongs to, 128 on the edge, higher inside (255 well inside), lower outside,
// so shapes stay sharp at any scale. Regions are handed out by a shelf packer and never
// freed. Texel row 0 is the top row of the image and the first row uploaded, so v grows
// downward: a region's uvMin is its top-left corner. `version()` changes whenever texels
// change, so a GPU copy knows when to upload again.
//
// Not here: colour images (PictureLibrary loads those), eviction, several pages.
#pragma once

#include "engine/math/Math.h"

#include <cstdint>
#include <vector>

namespace engine {

class SdfAtlas {
public:
    static constexpr int kSize = 1024;

    SdfAtlas();
    static SdfAtlas& Shared();

    // Reserves a w x h region; false (and nothing reserved) when the atlas is full.
    bool Allocate(int w, int h, int& x, int& y);
    // Copies a w x h block of texels (row 0 on top) into the atlas at (x, y).
    void Write(int x, int y, int w, int h, const uint8_t* texels, int stride);

    const uint8_t* texels() const { return texels_.data(); }
    int size() const { return kSize; }
    uint64_t version() const { return version_; }
    Vec2 Uv(float x, float y) const { return {x / float(kSize), y / float(kSize)}; }

private:
    std::vector<uint8_t> texels_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    uint64_t version_ = 1;
};

}  // namespace engine

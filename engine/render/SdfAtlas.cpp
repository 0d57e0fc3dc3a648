/*
 * Packs rectangles onto horizontal shelves of one square byte image and copies texels into them.
 * Callers get a position from Allocate and pass it on to Write, whose block must lie inside the
 * atlas.
 */
#include "engine/render/SdfAtlas.h"

#include <cstring>

namespace engine {

namespace {
constexpr int kGap = 1;  // texels between regions, so filtering never reads a neighbour
}

SdfAtlas::SdfAtlas() : texels_(std::size_t(kSize) * kSize, 0) {}

SdfAtlas& SdfAtlas::Shared() {
    static SdfAtlas atlas;
    return atlas;
}

bool SdfAtlas::Allocate(int w, int h, int& x, int& y) {
    if (w <= 0 || h <= 0 || w > kSize || h > kSize) return false;
    if (shelfX_ + w > kSize) {
        // A shelf at row 0 whose tallest region is 30 texels puts the next shelf at row 31.
        shelfY_ += shelfHeight_ + kGap;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h > kSize) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + kGap;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

void SdfAtlas::Write(int x, int y, int w, int h, const uint8_t* src, int stride) {
    for (int row = 0; row < h; ++row)
        std::memcpy(&texels_[std::size_t(y + row) * kSize + std::size_t(x)], src + std::size_t(row) * stride,
                    std::size_t(w));
    ++version_;
}

}  // namespace engine

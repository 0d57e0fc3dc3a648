/*
 * Resolves a picture name to a region to draw, trying the built-in shapes first, then a PNG file,
 * then the plain block. Find() stores the outcome under the name, fallbacks included, so asking
 * again costs one map lookup. Shapes are written to the shared distance atlas and carry image -1.
 * Files are decoded into images_ and the picture keeps their index, so entries there must not be
 * reordered or removed.
 */
#include "engine/render/PictureLibrary.h"

#include "engine/platform/Log.h"
#include "engine/render/SdfAtlas.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <functional>

namespace engine {
namespace {

constexpr int kShape = 64;     // texels per side of a built-in shape
constexpr float kRange = 8.0f; // texels of distance each side of an edge

// Rasterises a signed distance (texels, positive inside) into the shared atlas.
bool RasteriseShape(const std::function<float(Vec2)>& inside, Picture& out) {
    SdfAtlas& atlas = SdfAtlas::Shared();
    int x, y;
    // `out` is left untouched when the atlas has no room.
    if (!atlas.Allocate(kShape, kShape, x, y)) return false;
    std::vector<uint8_t> texels(std::size_t(kShape) * kShape);
    for (int j = 0; j < kShape; ++j)
        for (int i = 0; i < kShape; ++i) {
            // Centre-relative coordinates, y up, in texels.
            Vec2 p(float(i) + 0.5f - kShape * 0.5f, kShape * 0.5f - (float(j) + 0.5f));
            float d = inside(p);
            // The edge is stored as 128, and 8 texels add or subtract 127: 4 texels inside gives
            // 191.5, stored as 191, and 8 outside gives 1. The clamp keeps larger distances from
            // overflowing the byte.
            texels[std::size_t(j) * kShape + std::size_t(i)] =
                static_cast<uint8_t>(math::Clamp(128.0f + d * 127.0f / kRange, 0.0f, 255.0f));
        }
    atlas.Write(x, y, kShape, kShape, texels.data(), kShape);
    out.image = -1;
    out.uvMin = atlas.Uv(float(x), float(y));
    out.uvMax = atlas.Uv(float(x + kShape), float(y + kShape));
    return true;
}

}  // namespace

PictureLibrary& PictureLibrary::Shared() {
    static PictureLibrary lib;
    return lib;
}

bool PictureLibrary::MakeBuiltin(const std::string& name, Picture& out) {
    const float half = kShape * 0.5f - kRange;  // the shape's extent, leaving room for the fade
    if (name.empty() || name == "white") {
        // A solid block; the quad samples only its middle so edges never fade.
        SdfAtlas& atlas = SdfAtlas::Shared();
        int x, y;
        if (!atlas.Allocate(8, 8, x, y)) return false;
        std::vector<uint8_t> texels(64, 255);
        atlas.Write(x, y, 8, 8, texels.data(), 8);
        out.image = -1;
        out.uvMin = atlas.Uv(float(x) + 3.0f, float(y) + 3.0f);
        out.uvMax = atlas.Uv(float(x) + 5.0f, float(y) + 5.0f);
        return true;
    }
    if (name == "circle") return RasteriseShape([&](Vec2 p) { return half - glm::length(p); }, out);
    // With half at 24, the ring's middle has radius 19.2 and it reaches 4.32 to each side, so it
    // spans about 14.9 to 23.5 texels.
    if (name == "ring")
        return RasteriseShape([&](Vec2 p) { return half * 0.18f - std::abs(glm::length(p) - half * 0.8f); }, out);
    if (name == "rounded")
        return RasteriseShape(
            [&](Vec2 p) {
                float r = half * 0.35f;
                // q is measured from the centre of a corner's circle, 24 - 8.4 = 15.6 texels out
                // on each axis. The max term measures beyond that point and the min term covers
                // the points inside it; the result is positive outside, hence the negation.
                Vec2 q = glm::abs(p) - Vec2(half - r);
                float outside = glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
                return -outside;
            },
            out);
    if (name == "triangle")
        return RasteriseShape(
            [&](Vec2 p) {
                // Distance to the three edges of an upward triangle inscribed in the square.
                Vec2 a(-half, -half), b(half, -half), c(0.0f, half);
                auto edge = [&](Vec2 e0, Vec2 e1) {
                    Vec2 e = e1 - e0;
                    Vec2 n = glm::normalize(Vec2(-e.y, e.x));  // points inside for a counter-clockwise triangle
                    return glm::dot(p - e0, n);
                };
                // The smallest of the three distances is positive only if the point lies inside
                // all edges. The corners must stay counter-clockwise, or the normals would point
                // outward.
                return std::min(edge(a, b), std::min(edge(b, c), edge(c, a)));
            },
            out);
    return false;
}

// The returned reference survives later lookups, because std::map does not move its entries when
// others are added.
const Picture& PictureLibrary::Find(const std::string& name) {
    auto it = found_.find(name);
    if (it != found_.end()) return it->second;
    Picture p;
    if (MakeBuiltin(name, p)) return found_.emplace(name, p).first->second;
    std::filesystem::path file = dir_ / (name + ".png");
    int w = 0, h = 0, n = 0;
    // The final 4 makes the decoder return four channels whatever the file holds, which the size
    // of the copy below relies on; n only receives the file's own count.
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (data) {
        PictureImage img;
        img.name = name;
        img.width = w;
        img.height = h;
        img.rgba.assign(data, data + std::size_t(w) * std::size_t(h) * 4);
        stbi_image_free(data);
        // Taken before the push, so the size is the index the new image will have.
        p.image = static_cast<int>(images_.size());
        images_.push_back(std::move(img));
        return found_.emplace(name, p).first->second;
    }
    Log::Warn("picture '" + name + "': not a built-in picture and no readable " + file.string() +
              "; drawn plain");
    // Stores a copy of the plain picture under the failed name, so the next request neither
    // touches the disk nor warns again.
    return found_.emplace(name, Find("")).first->second;
}

}  // namespace engine

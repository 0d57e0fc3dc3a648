/*
 * Encodes an RGBA image into a temporary file and then renames it to the target path. Bad
 * arguments, a failed write and a failed rename each return false, with a message if `error` is
 * given; the latter two also remove the temporary file. Bottom-up rows are reversed first, because
 * the encoder expects the top row first.
 */
#include "engine/render/PngFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba, bool bottomUp,
              std::string* error) {
    if (width <= 0 || height <= 0 || !rgba) {
        if (error) *error = "no image to write";
        return false;
    }
    // Placed beside the target so that the rename stays within one directory.
    std::string tmp = path + ".tmp";
    const std::size_t stride = std::size_t(width) * 4;
    // Filled only for bottom-up input; it must outlive the encoder call, since `rows` then points
    // into it.
    std::vector<uint8_t> flipped;
    const uint8_t* rows = rgba;
    if (bottomUp) {
        flipped.resize(stride * std::size_t(height));
        for (int y = 0; y < height; ++y)
            std::memcpy(&flipped[std::size_t(y) * stride], rgba + std::size_t(height - 1 - y) * stride, stride);
        rows = flipped.data();
    }
    // Light compression: a screenshot is written once and read by tools; level 8 (stb's
    // default) costs several times longer for files only a little smaller.
    stbi_write_png_compression_level = 2;
    int ok = stbi_write_png(tmp.c_str(), width, height, 4, rows, int(stride));
    if (!ok) {
        if (error) *error = "cannot write '" + path + "': " + std::strerror(errno);
        std::remove(tmp.c_str());
        return false;
    }
    // With an error_code the rename reports failure here instead of throwing.
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        if (error) *error = "cannot write '" + path + "': " + ec.message();
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace engine

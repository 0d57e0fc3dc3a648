// Writing RGBA images as PNG files.
//
// Model: pixels are 8-bit RGBA, row 0 on top unless `bottomUp` says the rows come from an
// OpenGL read-back (row 0 at the bottom). The file is written to "<path>.tmp" and renamed
// into place, so a reader never sees half an image.
//
// Not here: reading PNGs (PictureLibrary), other formats.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba, bool bottomUp,
              std::string* error = nullptr);

}  // namespace engine

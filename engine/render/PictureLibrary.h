// Pictures for overlay images: built-in shapes and PNG files.
//
// Model: a picture is found by name. The built-in ones are signed-distance shapes in the
// shared atlas and scale without blur: "" or "white" (plain), "circle", "rounded" (a rounded
// square), "ring", "triangle" (pointing up). Any other name is a PNG file
// "<directory>/<name>.png" (the directory is the content's pictures/ folder, set by the
// program), loaded on first use with its straight alpha. A name that is neither is reported
// once in the log and drawn plain.
// Regions follow the atlas convention: uvMin is the top-left corner (row 0 on top).
//
// Not here: sprite sheets, nine-slicing, texture compression.
#pragma once

#include "engine/math/Math.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace engine {

struct Picture {
    int image = -1;      // -1: the shared signed-distance atlas; else an index into images()
    Vec2 uvMin{0.0f};    // top-left
    Vec2 uvMax{1.0f};    // bottom-right
};

struct PictureImage {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // row 0 on top
};

class PictureLibrary {
public:
    static PictureLibrary& Shared();

    void SetDirectory(std::filesystem::path dir) { dir_ = std::move(dir); }
    const std::filesystem::path& directory() const { return dir_; }
    const Picture& Find(const std::string& name);
    const std::vector<PictureImage>& images() const { return images_; }

private:
    bool MakeBuiltin(const std::string& name, Picture& out);

    std::filesystem::path dir_;
    std::map<std::string, Picture> found_;
    std::vector<PictureImage> images_;
};

}  // namespace engine

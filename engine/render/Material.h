// Materials: what a renderer's surface looks like.
//
// Model: a material has a shading model (lit, unlit, water; resolved from its name when
// content loads, so drawing never compares names) and carries a main colour plus named colour properties ("_BaseColor",
// "_ShallowColor"...) and named float properties ("_WaveHeight"...). Renderers share a
// material until code asks for their own instance (MeshRenderer::material). Colours travel
// per drawn instance, so objects that differ only in colour still draw together; what splits
// a batch is the mesh, the shading model, the smoothness and transparency (alpha below 1).
#pragma once

#include "engine/math/Math.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace engine {

// How a surface is shaded: lit by the sun and the ambient light, its colour as it stands, or
// the water surface's own shading.
enum class Shading : uint8_t { lit, unlit, water };

struct Material {
    std::string name;
    Shading shading = Shading::lit;
    Color color{1, 1, 1, 1};
    std::map<std::string, Color> colors;
    std::map<std::string, float> floats;
    float smoothness = 0.3f;  // 0 = matte, 1 = a tight highlight

    Color GetColor(const std::string& property) const {
        auto it = colors.find(property);
        return it == colors.end() ? color : it->second;
    }
    float GetFloat(const std::string& property, float fallback) const {
        auto it = floats.find(property);
        return it == floats.end() ? fallback : it->second;
    }
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine

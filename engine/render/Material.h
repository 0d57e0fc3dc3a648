// Materials: what a renderer's surface looks like.
//
// Model: a material names a shading model ("lit", "unlit", "water", "text", "particle") and
// carries a main colour plus named colour properties ("_BaseColor", "_ShallowColor"...).
// Renderers share a material until code asks for their own instance (MeshRenderer::material),
// so that batching by (mesh, material) keeps working for everything left untouched.
#pragma once

#include "engine/math/Math.h"

#include <map>
#include <memory>
#include <string>

namespace engine {

struct Material {
    std::string name;
    std::string shader = "lit";
    Color color{1, 1, 1, 1};
    std::map<std::string, Color> colors;
    float smoothness = 0.3f;

    Color GetColor(const std::string& property) const {
        auto it = colors.find(property);
        return it == colors.end() ? color : it->second;
    }
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine

// Mesh generators: boxes, cylinders, cones, spheres, capsules, planes and deck strips.
//
// Model: every generator returns a new immutable mesh centred on the origin of its local
// space (the deck strip follows its centre line instead). Builtin(name) returns one shared
// instance per name, so every object naming "cube" shares the same mesh.
// Dimensions are in world units; segment counts are clamped to sensible minimums.
//
// Not here: UV unwrapping beyond simple planar coordinates, mesh simplification.
#pragma once

#include "engine/render/Mesh.h"

#include <functional>
#include <string_view>

namespace engine {

class MeshFactory {
public:
    static MeshPtr Box(const Vec3& size = Vec3(1.0f));
    // Axis along y, from -height/2 to +height/2.
    static MeshPtr Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
    // Axis along y: the apex at +height/2, the base (closed) at -height/2.
    static MeshPtr Cone(float radius = 0.5f, float height = 1.0f, int segments = 16);
    static MeshPtr Sphere(float radius = 0.5f, int rings = 12, int segments = 24);
    // Axis along y; total height includes the two hemispheres.
    static MeshPtr Capsule(float radius = 0.5f, float height = 2.0f, int rings = 8, int segments = 24);
    // A flat square in the xz plane facing up.
    static MeshPtr Plane(float size = 10.0f, int subdivisions = 1);
    // A deck extruded along a centre line: `sample(d)` gives the centre position and the
    // rotation (forward along the line, up the deck's normal) at distance d in 0..length.
    // The strip is `width` wide, `thickness` deep below the centre line, with about
    // `samplesPerUnit` cross-sections per unit of length (at least 2 and at most
    // kMaxDeckSections in all; a non-finite length or rate counts as 0).
    static constexpr int kMaxDeckSections = 2048;
    static int DeckSections(float length, float samplesPerUnit);
    static MeshPtr DeckStrip(const std::function<void(float d, Vec3& pos, Quat& rot)>& sample, float length,
                             float width, float thickness, float samplesPerUnit);
    // "cube", "cylinder" (24 segments), "cone" (16 segments, 1 unit across and
    // high), "sphere" (8 rings, 16 segments), "capsule" (4 rings
    // per end, 16 segments), "plane" (10 x 10 cells), "quad"; null for unknown names. The
    // sphere, the capsule and the cylinder carry a chain of stand-ins (Mesh::coarser): 8
    // segments under 12 pixels in radius on screen, 6 under 4 pixels, 4 under 2.
    static MeshPtr Builtin(std::string_view name);
};

}  // namespace engine

// A mesh renderer whose mesh can swell through blend shapes.
//
// Model: the body draws a shared base mesh deformed by its blend shapes: every vertex moves
// by the sum over shapes of delta × weight / 100, with each weight kept in 0..100. The
// deformed copy is rebuilt only when a weight or the base mesh changes, and draws like any
// other mesh (alone in its batch slot, since nobody else shares it). Normals stay those of
// the base mesh, which is close enough for the gentle swelling the shapes are meant for.
// Shapes come with the mesh (Mesh::blendShapes) or are authored as "shapes": each a name and
// a per-axis "scale" that pushes vertices away from the local origin, so a primitive part
// can bulge ([1.3, 1.1, 1.3] widens a limb at full weight). Authored shapes are added after
// those of the mesh, in order.
// Authored fields: those of MeshRenderer, plus "shapes" and "weights" (initial weights).
//
// Not here: bone skinning (characters are built from separate parts), normal recomputation.
#pragma once

#include "engine/render/MeshRenderer.h"

#include <string>
#include <vector>

namespace engine {

struct AuthoredBlendShape {
    std::string name;
    Vec3 scale{1.0f};
    static void Describe(TypeBuilder<AuthoredBlendShape>& t) {
        t.Field("name", &AuthoredBlendShape::name).Field("scale", &AuthoredBlendShape::scale);
    }
};

class SkinnedBody : public MeshRenderer {
public:
    std::vector<AuthoredBlendShape> shapes;
    std::vector<float> weights;

    static void Describe(TypeBuilder<SkinnedBody>& t);

    int blendShapeCount();
    // Index among the shapes, -1 if no shape has that name.
    int BlendShapeIndex(const std::string& name);
    // 0 for an index that names no shape.
    float BlendShapeWeight(int index) const;
    // Clamped to 0..100; an index that names no shape is ignored.
    void SetBlendShapeWeight(int index, float weight);

    const MeshPtr& DrawMesh() override;

private:
    // The base mesh with the authored shapes appended (rebuilt when the base changes).
    const MeshPtr& ShapedBase();

    MeshPtr shapedFrom_;   // base mesh that shaped_ was built from
    MeshPtr shaped_;
    MeshPtr deformed_;
    bool dirty_ = true;
};

}  // namespace engine

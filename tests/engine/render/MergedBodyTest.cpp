// Merged bodies: parts below one object drawn as one instance posed by their parents, shared
// meshes across copies, what makes a body look again, and its levels of detail.
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/MergedBody.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullBackend.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class MergedBodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        Object& cam = world.CreateObject("camera");
        cam.transform().SetPosition(Vec3(0, 1, -6));
        cam.AddComponent<Camera>();
    }
    // A body at `at`: a root with the body, two bones (hips, and a head on them) carrying
    // parts: a pelvis and a belly on the hips, a skull and two eyes on the head.
    struct Figure {
        MergedBody* body;
        Object* hips;
        Object* head;
        MeshRenderer *pelvis, *belly, *skull, *eyeL, *eyeR;
    };
    MeshRenderer& Part(Object& bone, const char* mesh, const Vec3& at, const Vec3& scale, const Color& c) {
        Object& o = world.CreateObject("part", &bone);
        o.transform().SetLocalPosition(at);
        o.transform().SetLocalScale(scale);
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.SetMesh(MeshFactory::Builtin(mesh));
        r.color = c;
        return r;
    }
    Figure Add(const Vec3& at) {
        Figure f{};
        Object& root = world.CreateObject("figure");
        root.transform().SetPosition(at);
        f.body = &root.AddComponent<MergedBody>();
        f.hips = &world.CreateObject("hips", &root);
        f.hips->transform().SetLocalPosition(Vec3(0, 1, 0));
        f.pelvis = &Part(*f.hips, "sphere", Vec3(0), Vec3(0.5f), Color(1, 0, 0));
        f.belly = &Part(*f.hips, "capsule", Vec3(0, 0.3f, 0), Vec3(0.4f), Color(0.8f, 0.7f, 0.6f));
        f.head = &world.CreateObject("head", f.hips);
        f.head->transform().SetLocalPosition(Vec3(0, 0.8f, 0));
        f.skull = &Part(*f.head, "sphere", Vec3(0, 0.2f, 0), Vec3(0.4f), Color(0.8f, 0.7f, 0.6f));
        f.eyeL = &Part(*f.head, "sphere", Vec3(-0.08f, 0.25f, 0.18f), Vec3(0.03f), Color(0, 0, 0));
        f.eyeR = &Part(*f.head, "sphere", Vec3(0.08f, 0.25f, 0.18f), Vec3(0.03f), Color(0, 0, 0));
        return f;
    }
    const DrawList& Build() {
        builder.Build(world, 540, 960, list);
        backend.Render(list);
        return list;
    }
    static std::size_t PartTriangles(const Figure& f) {
        std::size_t n = 0;
        for (MeshRenderer* r : {f.pelvis, f.belly, f.skull, f.eyeL, f.eyeR}) n += r->mesh->triangleCount();
        return n;
    }

    World world;
    FrameBuilder builder;
    DrawList list;
    NullBackend backend;
};

TEST_F(MergedBodyTest, PartsDrawAsOneInstancePosedByTheirBones) {
    Figure f = Add(Vec3(0, 0, 0));
    f.head->transform().SetLocalRotation(math::Euler(Vec3(0, 90, 0)));
    Build();
    EXPECT_TRUE(list.batches.empty()) << "the parts are the body's, not drawn on their own";
    ASSERT_EQ(list.bodyBatches.size(), 1u);
    EXPECT_EQ(list.bodyBatches[0].bodyCount, 1u);
    EXPECT_EQ(backend.lastFrame().instances, 1);
    EXPECT_EQ(backend.lastFrame().triangles, int(PartTriangles(f))) << "near: every part at full detail";
    EXPECT_TRUE(f.pelvis->drawnByBody());
    // The row: each bone's world matrix, then each part's colour.
    ASSERT_EQ(list.bodyTexels.size(), kBodyRowTexels);
    ASSERT_EQ(f.body->bones().size(), 2u);
    const Mat4 head = f.head->transform().localToWorld();
    EXPECT_FLOAT_EQ(list.bodyTexels[3].w, head[3][0]);  // bone 1, first row: x of the origin
    EXPECT_FLOAT_EQ(list.bodyTexels[4].w, head[3][1]);
    EXPECT_FLOAT_EQ(list.bodyTexels[3].z, head[2][0]);
    EXPECT_EQ(list.bodyTexels[kBodyPaletteTexel], Vec4(1, 0, 0, 0.3f));  // alpha: the smoothness
    EXPECT_EQ(list.bodyTexels[kBodyPaletteTexel + 3], Vec4(0, 0, 0, 0.3f));
    // The skull's vertices are the skull's mesh placed on its bone (bone 1, part 2), each
    // once (the sphere's seam and poles welded).
    const Mesh& m = *list.bodyBatches[0].mesh;
    const Mesh& sphere = *f.skull->mesh;
    std::vector<Vec3> skull;
    for (std::size_t i = 0; i < m.positions.size(); ++i)
        if (m.skin[i] == Vec2(1, 2)) skull.push_back(m.positions[i]);
    EXPECT_LT(skull.size(), sphere.positions.size());
    for (std::size_t k : {std::size_t(0), std::size_t(5), sphere.positions.size() - 1}) {
        const Vec3 placed = Vec3(f.skull->transform().localMatrix() * Vec4(sphere.positions[k], 1.0f));
        float nearest = 1e9f;
        for (const Vec3& v : skull) nearest = std::min(nearest, glm::distance(v, placed));
        EXPECT_LT(nearest, 1e-6f) << "vertex " << k;
    }
    EXPECT_EQ(m.triangleCount(), PartTriangles(f)) << "no triangle lost";
}

TEST_F(MergedBodyTest, CopiesShareOneMeshSoDrawCallsDoNotGrowWithTheirNumber) {
    Add(Vec3(0, 0, 0));
    Build();
    const int oneBody = backend.lastFrame().drawCalls;
    // All at one distance, so at one level of detail.
    for (int i = 1; i < 20; ++i) Add(Vec3(float(i % 5) * 0.5f - 1.0f, float(i / 5) - 1.0f, 0));
    Build();
    EXPECT_EQ(backend.lastFrame().drawCalls, oneBody);
    EXPECT_EQ(backend.lastFrame().instances, 20);
    ASSERT_EQ(list.bodyBatches.size(), 1u);
    EXPECT_EQ(list.bodyBatches[0].bodyCount, 20u);
}

TEST_F(MergedBodyTest, ChangesToPartsAreSeenTheNextFrame) {
    Figure f = Add(Vec3(0, 0, 0));
    Build();
    const MeshPtr first = list.bodyBatches.at(0).mesh;
    const std::size_t all = PartTriangles(f);

    // A colour: the palette, not the mesh.
    f.skull->material().color = Color(0, 1, 0);
    f.pelvis->SetPropertyColor("_BaseColor", Color(0, 0, 1));
    Build();
    EXPECT_EQ(list.bodyBatches.at(0).mesh, first);
    EXPECT_EQ(list.bodyTexels[kBodyPaletteTexel + 2], Vec4(0, 1, 0, 0.3f));
    EXPECT_EQ(list.bodyTexels[kBodyPaletteTexel], Vec4(0, 0, 1, 0.3f));

    // A part moved on its bone (a muscle grown): baked again.
    f.belly->transform().SetLocalScale(Vec3(0.6f));
    Build();
    EXPECT_NE(list.bodyBatches.at(0).mesh, first);
    EXPECT_GT(list.bodyBatches[0].mesh->bounds.size().x, first->bounds.size().x);

    // A bone moved: the same mesh, a new row.
    const MeshPtr grown = list.bodyBatches[0].mesh;
    f.head->transform().SetLocalPosition(Vec3(0, 2, 0));
    Build();
    EXPECT_EQ(list.bodyBatches.at(0).mesh, grown);
    EXPECT_FLOAT_EQ(list.bodyTexels[4].w, f.head->transform().position().y);

    // Parts hidden, disabled, deactivated or destroyed leave the body.
    f.eyeL->visible = false;
    f.eyeR->SetEnabled(false);
    Build();
    EXPECT_EQ(backend.lastFrame().triangles, int(all - 2 * f.eyeL->mesh->triangleCount()));
    f.skull->object().SetActive(false);
    world.DestroyNow(f.belly->object());
    Build();
    EXPECT_EQ(backend.lastFrame().instances, 1);
    for (const Vec2& skin : list.bodyBatches.at(0).mesh->skin) EXPECT_EQ(skin, Vec2(0, 0)) << "the pelvis alone";

    // A part that turns see-through draws on its own, as transparent parts do.
    f.skull->object().SetActive(true);
    f.skull->material().color = Color(1, 1, 1, 0.5f);
    Build();
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_TRUE(list.batches[0].transparent);
    EXPECT_FALSE(f.skull->drawnByBody());

    // A part's renderer destroyed on its own (its object stays).
    f.skull->material().color = Color(1, 1, 1, 1);
    Build();
    EXPECT_TRUE(f.skull->drawnByBody());
    world.Destroy(*f.skull);
    world.FlushDestroys();
    Build();
    EXPECT_TRUE(list.batches.empty());
    EXPECT_EQ(backend.lastFrame().instances, 1);
    EXPECT_TRUE(f.pelvis->drawnByBody());
}

TEST_F(MergedBodyTest, ADisabledOrDestroyedBodyLetsItsPartsDrawOnTheirOwn) {
    Figure f = Add(Vec3(0, 0, 0));
    Build();
    f.body->SetEnabled(false);
    Build();
    EXPECT_TRUE(list.bodyBatches.empty());
    EXPECT_EQ(backend.lastFrame().instances, 5);
    EXPECT_FALSE(f.pelvis->drawnByBody());
    f.body->SetEnabled(true);
    Build();
    EXPECT_EQ(backend.lastFrame().instances, 1);
    world.Destroy(*f.body);
    world.FlushDestroys();
    Build();
    EXPECT_EQ(backend.lastFrame().instances, 5);
}

TEST_F(MergedBodyTest, FarBodiesDrawCoarserLevelsAndBodiesOutOfViewNothing) {
    Figure near = Add(Vec3(0, 0, 0));
    Build();
    const int full = backend.lastFrame().triangles;
    EXPECT_EQ(full, int(PartTriangles(near)));
    near.body->object().transform().SetPosition(Vec3(0, 0, 25));
    Build();
    const int coarse = backend.lastFrame().triangles;
    EXPECT_LT(coarse, full / 3);
    near.body->object().transform().SetPosition(Vec3(0, 0, 90));
    Build();
    const int far = backend.lastFrame().triangles;
    EXPECT_LT(far, coarse);
    // The far level leaves out the eyes: parts under kFarDropFraction of the body.
    const Mesh& m = *list.bodyBatches.at(0).mesh;
    for (const Vec2& s : m.skin) EXPECT_LT(s.y, 3.0f);
    // Behind the camera, or far to the side: not drawn.
    near.body->object().transform().SetPosition(Vec3(0, 0, -30));
    Build();
    EXPECT_TRUE(list.bodyBatches.empty());
    near.body->object().transform().SetPosition(Vec3(200, 0, 10));
    Build();
    EXPECT_TRUE(list.bodyBatches.empty());
    EXPECT_TRUE(list.batches.empty()) << "its parts are still the body's";
}

TEST_F(MergedBodyTest, PartsKeepTheirSmoothnessAndOtherShadingDrawsOnItsOwn) {
    Figure f = Add(Vec3(0, 0, 0));
    f.belly->smoothness = 0.9f;  // before its material is made
    f.skull->shader = Shading::unlit;
    Build();
    EXPECT_TRUE(f.belly->drawnByBody());
    EXPECT_FLOAT_EQ(list.bodyTexels[kBodyPaletteTexel + 1].w, 0.9f);
    EXPECT_FALSE(f.skull->drawnByBody());
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_EQ(list.batches[0].shading, Shading::unlit);
    EXPECT_EQ(backend.lastFrame().instances, 2);
}

}  // namespace
}  // namespace engine

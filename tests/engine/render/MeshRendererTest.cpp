// What a mesh renderer tells others about its object's extent.
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedBody.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(MeshRendererTest, LocalBoundsAreThoseOfTheMeshItWouldDraw) {
    World world;
    auto line = [](float d, Vec3& p, Quat& q) { p = Vec3(0, 0, d); q = Quat(1, 0, 0, 0); };
    Object& deck = world.CreateObject("deck");
    deck.AddComponent<MeshRenderer>().SetMesh(MeshFactory::DeckStrip(line, 4.0f, 2.0f, 0.5f, 1.0f));
    // Found through the interface, as physics finds it.
    LocalBoundsProvider* provider = deck.GetComponent<LocalBoundsProvider>();
    ASSERT_NE(provider, nullptr);
    std::optional<LocalBox> box = provider->LocalBounds();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->center, Vec3(0, -0.25f, 2));
    EXPECT_EQ(box->size, Vec3(2, 0.5f, 4));

    // A built-in mesh named but not resolved yet is resolved first.
    MeshRenderer& pill = world.CreateObject("pill").AddComponent<MeshRenderer>();
    pill.meshName = "capsule";
    ASSERT_TRUE(pill.LocalBounds());
    EXPECT_NEAR(pill.LocalBounds()->size.y, 2.0f, 1e-5f);

    // Nothing to measure: no mesh, or one without vertices.
    MeshRenderer& none = world.CreateObject("none").AddComponent<MeshRenderer>();
    EXPECT_FALSE(none.LocalBounds());
    none.SetMesh(std::make_shared<Mesh>());
    EXPECT_FALSE(none.LocalBounds());

    // A skinned body measures its deformed copy.
    SkinnedBody& body = world.CreateObject("body").AddComponent<SkinnedBody>();
    body.meshName = "cube";
    body.shapes.push_back({"wide", Vec3(2, 1, 1)});
    Vec3 rest = body.LocalBounds()->size;
    body.SetBlendShapeWeight(0, 100);
    EXPECT_GT(body.LocalBounds()->size.x, rest.x + 0.1f);
}

}  // namespace
}  // namespace engine

// Cached world values and world versions under every way a chain of transforms can change.
#include "engine/scene/Object.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace engine {
namespace {

// The world values computed from the local values of the chain, as an uncached transform
// would: what the cache must equal to the bit.
struct Uncached {
    Mat4 matrix{1.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1.0f};
    Vec3 position{0.0f};
};

Mat4 LocalMatrix(const Transform& t) { return t.localMatrix(); }

Uncached FromChain(const Transform& t) {
    Uncached u;
    u.matrix = LocalMatrix(t);
    u.rotation = t.localRotation();
    u.scale = t.localScale();
    for (const Transform* p = t.parent(); p; p = p->parent()) {
        u.matrix = LocalMatrix(*p) * u.matrix;
        u.rotation = p->localRotation() * u.rotation;
        u.scale *= p->localScale();
    }
    if (const Transform* p = t.parent()) {
        Mat4 pm = LocalMatrix(*p);
        for (const Transform* q = p->parent(); q; q = q->parent()) pm = LocalMatrix(*q) * pm;
        u.position = Vec3(pm * Vec4(t.localPosition(), 1.0f));
    } else {
        u.position = t.localPosition();
    }
    return u;
}

template <class T> bool SameBits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

// A tree of seven objects, changed and read in a random order for many rounds. After every
// operation an object's world values must equal the chain's to the bit, and a reader that
// kept an object's world version must see a new one whenever the world values it saw then
// have changed.
TEST(TransformTest, CachedWorldValuesAndVersionsFollowEveryChange) {
    World world;
    std::vector<Object*> objects;
    objects.push_back(&world.CreateObject("root"));
    const int parentOf[] = {-1, 0, 1, 1, 0, 4, 5};
    for (int i = 1; i < 7; ++i) objects.push_back(&world.CreateObject("o" + std::to_string(i), objects[std::size_t(parentOf[i])]));

    struct Seen {
        uint64_t version = 0;
        Uncached values;
        bool valid = false;
    };
    std::vector<Seen> seen(objects.size());
    std::mt19937 rng(7);
    auto index = [&] { return std::uniform_int_distribution<std::size_t>(0, objects.size() - 1)(rng); };
    auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };

    for (int round = 0; round < 3000; ++round) {
        const std::size_t k = index();
        Object& o = *objects[k];
        Transform& t = o.transform();
        const int op = std::uniform_int_distribution<int>(0, 8)(rng);
        switch (op) {
            case 0: t.SetLocalPosition(Vec3(real(-3, 3), real(-3, 3), real(-3, 3))); break;
            case 1: t.SetLocalRotation(math::Euler(real(-90, 90), real(-180, 180), real(-30, 30))); break;
            case 2: t.SetLocalScale(Vec3(real(0.5f, 2), real(0.5f, 2), real(0.5f, 2))); break;
            case 3: t.SetPosition(Vec3(real(-3, 3), real(-3, 3), real(-3, 3))); break;
            case 4: {  // a new parent (refused under its own subtree), keeping or not its pose
                Object* p = objects[index()];
                o.SetParent(p == &o ? nullptr : p, real(0, 1) < 0.5f);
                break;
            }
            case 5: (void)t.position(); break;
            case 6: (void)t.rotation(); (void)t.localToWorld(); break;
            default:  // a reader keeps the version and what it read
                seen[k] = {t.worldVersion(), FromChain(t), true};
                break;
        }
        // One object is read (reading all of them every time would hide a stale cache).
        const std::size_t r = index();
        const Transform& x = objects[r]->transform();
        Uncached u = FromChain(x);
        ASSERT_TRUE(SameBits(x.localToWorld(), u.matrix)) << "round " << round << ", object " << r;
        ASSERT_TRUE(SameBits(x.rotation(), u.rotation)) << "round " << round << ", object " << r;
        ASSERT_TRUE(SameBits(x.lossyScale(), u.scale)) << "round " << round << ", object " << r;
        ASSERT_TRUE(SameBits(x.position(), u.position)) << "round " << round << ", object " << r;
        // Readers look again only every few rounds, so that several changes pile up between
        // (comparing values from the chain, which reads no cache).
        if (round % 5 != 4) continue;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (!seen[i].valid) continue;
            const Transform& x = objects[i]->transform();
            Uncached now = FromChain(x);
            bool changed = !SameBits(now.matrix, seen[i].values.matrix) || !SameBits(now.rotation, seen[i].values.rotation);
            if (changed) {
                ASSERT_NE(x.worldVersion(), seen[i].version) << "round " << round << ", object " << i;
            }
        }
    }
}

TEST(TransformTest, WorldVersionMovesOnlyForTheChangedSubtree) {
    World world;
    Object& root = world.CreateObject("root");
    Object& a = world.CreateObject("a", &root);
    Object& a1 = world.CreateObject("a1", &a);
    Object& b = world.CreateObject("b", &root);
    auto versions = [&] {
        return std::vector<uint64_t>{root.transform().worldVersion(), a.transform().worldVersion(),
                                     a1.transform().worldVersion(), b.transform().worldVersion()};
    };
    auto before = versions();
    EXPECT_EQ(versions(), before);  // reading changes nothing
    a.transform().SetLocalPosition(Vec3(1, 0, 0));
    auto after = versions();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_NE(after[1], before[1]);
    EXPECT_NE(after[2], before[2]);
    EXPECT_EQ(after[3], before[3]);
    // Moving under another parent without keeping the pose changes no local value, but the
    // world pose: the moved subtree gets new versions.
    a.SetParent(&b, false);
    auto moved = versions();
    EXPECT_NE(moved[1], after[1]);
    EXPECT_NE(moved[2], after[2]);
    EXPECT_EQ(moved[3], after[3]);
}

}  // namespace
}  // namespace engine

/*
 * Loads JSON scenes, templates and assets through a ContentLibrary and checks the objects that
 * result in a World. Most tests read the same fixture directory, load "scenes/level" and look
 * objects up by path, comparing addresses to prove which copy a reference points at. Templates
 * live in a separate world inside the library, so several tests check both the scene's copy and
 * the template it came from. The global creation and destruction counters, together with flags
 * recorded on each Probe, show which hooks ran and in what order. The last tests cover reloading
 * through the world's installed loader and validating the whole directory.
 */
#include "ContentTestTypes.h"
#include "support/TempDir.h"

#include "engine/content/ContentLibrary.h"
#include "engine/runtime/FrameLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace engine;
using namespace contenttest;

namespace {

// gtest builds a new fixture for each test, so library and world start fresh, while the type
// registry and the counters are global and outlive them. Members are destroyed in reverse order,
// so the world goes before the library whose templates its Probes refer to.
class ContentLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        // Earlier tests in the same process may have raised these globals, and later checks
        // compare them with exact numbers.
        gCreates = gDestroys = 0;
    }
    // Paths are relative to the scene's root object, so "Tree/Left" means Level's child Tree and
    // its child Left; "Level" itself is handled apart because FindChild starts below the root. A
    // missing object throws, which gtest reports as a failure of that test instead of a null
    // dereference.
    Object& Find(const std::string& path) {
        Object* level = world.FindObject("Level");
        Object* o = level ? (path == "Level" ? level : level->FindChild(path)) : nullptr;
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    Probe& ProbeAt(const std::string& path) {
        Probe* p = Find(path).GetComponent<Probe>();
        if (!p) throw std::runtime_error("no Probe on " + path);
        return *p;
    }
    ContentLibrary lib{Fixtures("good")};
    World world;
};

// Alpha and Beta have no fields; the registry test needs only two distinct C++ types. It does not
// undo Alpha's registration, so the names it uses must not be wanted by other tests.
struct Alpha : Component {
    static void Describe(TypeBuilder<Alpha>&) {}
};
struct Beta : Component {
    static void Describe(TypeBuilder<Beta>&) {}
};

TEST(TypeRegistry, ANameOrATypeRegisteredTwiceDifferentlyIsAnErrorAndReplacesNothing) {
    TypeRegistry& r = TypeRegistry::Global();
    r.Register<Alpha>("RegistryAlpha");
    r.Register<Alpha>("RegistryAlpha");  // the same registration again: nothing happens
    EXPECT_THROW(r.Register<Beta>("RegistryAlpha"), std::logic_error);
    EXPECT_THROW(r.Register<Alpha>("RegistryOtherName"), std::logic_error);
    // Both lookups, by name and by type, are checked after the throws, since a rejected call that
    // had filled one of them first would leave the registry half changed. The name still leads to
    // Alpha, the second name leads nowhere, and Beta is unknown by type.
    ASSERT_NE(r.Find("RegistryAlpha"), nullptr);
    EXPECT_TRUE(r.Find("RegistryAlpha")->type == typeid(Alpha));
    EXPECT_EQ(r.Find("RegistryOtherName"), nullptr);
    EXPECT_EQ(r.Find(typeid(Beta)), nullptr);
    EXPECT_EQ(ComponentTypeNameFor(typeid(Alpha)), "RegistryAlpha");
}

TEST_F(ContentLibraryTest, SceneLoadsObjectsTransformsAndEveryKindOfField) {
    ASSERT_TRUE(lib.LoadScene(world, "scenes/level")) << Lines(lib.errors());
    EXPECT_TRUE(lib.errors().empty());

    Object& setup = Find("Setup");
    EXPECT_EQ(setup.transform().localScale(), Vec3(2.0f));
    Vec3 fwd = setup.transform().forward();  // 90 degrees about y turns forward to +x
    EXPECT_NEAR(fwd.x, 1.0f, 1e-5f);
    EXPECT_NEAR(fwd.z, 0.0f, 1e-5f);
    EXPECT_FALSE(Find("Hidden").activeSelf());

    Probe& p = ProbeAt("Setup");
    EXPECT_EQ(p.speed, 2.0f);
    EXPECT_EQ(p.count, 3);
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.label, "setup");
    EXPECT_EQ(p.kind, Kind::large);
    EXPECT_EQ(p.offset, Vec3(1, 2, 3));
    // The comparison is exact: alpha must be 128/255, about 0.502, so a value of 0.5 would fail.
    EXPECT_EQ(p.tint, Color(1, 0, 0, 128.0f / 255.0f));
    EXPECT_EQ(p.points, (std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}}));
    EXPECT_EQ(p.weights, (std::map<std::string, float>{{"a", 1.0f}, {"b", 0.5f}}));

    // References: relative with "..", absolute from the file's root, "." and null.
    EXPECT_EQ(p.target.Get(), &Find("Tree/Right/Tip"));
    EXPECT_EQ(p.peer.Get(), Find("Tree/Left").GetComponent<Probe>());
    ASSERT_EQ(p.list.size(), 3u);
    EXPECT_EQ(p.list[0].Get(), &setup);
    EXPECT_EQ(p.list[1].Get(), &Find("Level"));
    // A null reference keeps its place in the list, which is why the size above is 3 and not 2.
    EXPECT_FALSE(p.list[2]);
    EXPECT_EQ(ProbeAt("Hidden").target.Get(), &setup);

    // Template and asset references point into the library.
    EXPECT_EQ(p.spawn.get(), lib.Template("templates/leaf"));
    // The spawn reference must lead to the template in the library's own world. A copy placed in
    // the scene would have the same contents but fail both checks.
    EXPECT_EQ(&p.spawn.get()->world(), &lib.library());
    ASSERT_TRUE(p.settings);
    EXPECT_EQ(p.settings->gravity, 9.5f);
    EXPECT_EQ(p.settings.get(), lib.AssetComponent<Settings>("design"));

    Tag* tag = setup.GetComponent<Tag>();
    ASSERT_NE(tag, nullptr);
    EXPECT_FALSE(tag->enabled());
}

TEST_F(ContentLibraryTest, TemplateCopiesKeepTheirFieldsWithReferencesRemappedIntoEachCopy) {
    ASSERT_TRUE(lib.LoadScene(world, "scenes/level")) << Lines(lib.errors());
    // Tree is a copy of templates/branch, which itself holds two copies of templates/leaf.
    for (std::string leaf : {"Tree/Left", "Tree/Right"}) {
        SCOPED_TRACE(leaf);
        Probe& root = ProbeAt(leaf);
        Object& tip = Find(leaf + "/Tip");
        // Addresses are compared because every leaf copy has a Tip that looks alike. A reference
        // copied without remapping would still point into the library, and one remapped wrongly
        // could reach the other leaf's Tip.
        EXPECT_EQ(root.target.Get(), &tip);
        EXPECT_EQ(root.peer.Get(), &root);
        ASSERT_EQ(root.list.size(), 2u);
        EXPECT_EQ(root.list[0].Get(), &tip);
        EXPECT_EQ(root.list[1].Get(), &Find(leaf));
        EXPECT_EQ(ProbeAt(leaf + "/Tip").peer.Get(), &root);
    }
    Probe& branch = ProbeAt("Tree");
    // These references start at the branch's root and end inside the leaf copies nested in it, so
    // remapping has to cover the whole copied tree and not just one template level.
    EXPECT_EQ(branch.target.Get(), &Find("Tree/Left/Tip"));
    EXPECT_EQ(branch.peer.Get(), &ProbeAt("Tree/Right"));
    EXPECT_EQ(Find("Tree").transform().localPosition(), Vec3(0, 0, 5)) << "the instance's pose replaces the template's";
    EXPECT_EQ(Find("Tree/Right").transform().localPosition(), Vec3(-1, 0, 0));
    EXPECT_EQ(Find("Tree/Left").transform().localPosition(), Vec3(1, 2, 3)) << "the template's own pose";
    EXPECT_NE(Find("Tree").FindChild("Extra"), nullptr) << "extra children join the copy";
}

TEST_F(ContentLibraryTest, SetOverridesReachOnlyTheCopy) {
    ASSERT_TRUE(lib.LoadScene(world, "scenes/level")) << Lines(lib.errors());
    // Three layers meet here: the leaf template says 1.5, the branch template may override its
    // nested leaves, and the scene may override the result. Left's root gets 4 from the scene,
    // Right's root keeps 1.5, and Right's Tip gets 9 from the branch.
    EXPECT_EQ(ProbeAt("Tree/Left").speed, 4.0f);            // scene's set
    EXPECT_EQ(ProbeAt("Tree/Right").speed, 1.5f);           // template's value
    EXPECT_EQ(ProbeAt("Tree/Right/Tip").speed, 9.0f);       // branch template's set of its leaf
    EXPECT_EQ(ProbeAt("Tree/Right/Tip").label, "right tip");
    EXPECT_EQ(ProbeAt("Tree/Left/Tip").label, "tip");
    EXPECT_FALSE(Find("Tree/Right/Tip").activeSelf());
    EXPECT_TRUE(Find("Tree/Left/Tip").activeSelf());
    EXPECT_FALSE(ProbeAt("Tree").enabled()) << "\":Probe\" names the copy's root";

    // The template is read after the scene has loaded, so an override written through to the
    // shared original instead of the copy would show up here.
    const Object* leaf = lib.Template("templates/leaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->GetComponent<Probe>()->speed, 1.5f);
    EXPECT_EQ(leaf->FindChild("Tip")->GetComponent<Probe>()->label, "tip");
    EXPECT_TRUE(leaf->FindChild("Tip")->activeSelf());
}

TEST_F(ContentLibraryTest, OnEditedRunsOnceAfterFieldsAndReferencesAndBeforeCreation) {
    ASSERT_TRUE(lib.LoadScene(world, "scenes/level")) << Lines(lib.errors());
    Probe& setup = ProbeAt("Setup");
    // The Probe notes inside the hook whether its target was set and whether it had been created,
    // so these flags show the order of events and not just the final state.
    EXPECT_EQ(setup.edited, 1);
    EXPECT_TRUE(setup.targetSetWhenEdited);
    EXPECT_FALSE(setup.createdWhenEdited);
    EXPECT_TRUE(setup.created);
    EXPECT_EQ(ProbeAt("Hidden").edited, 1) << "inactive objects are edited too";
    // The object is inactive, so its creation hook has not run although its fields were loaded and
    // edited.
    EXPECT_FALSE(ProbeAt("Hidden").created);
    // Every component a file places runs it once there, copied from a template or not, and
    // once only when it is also overridden (the counter itself is not copied).
    EXPECT_EQ(ProbeAt("Tree").edited, 1) << "overridden by \":Probe\"";
    EXPECT_EQ(ProbeAt("Tree/Left").edited, 1);
    EXPECT_EQ(ProbeAt("Tree/Left/Tip").edited, 1);
    EXPECT_EQ(ProbeAt("Tree/Right").edited, 1);
    EXPECT_EQ(ProbeAt("Tree/Right/Tip").edited, 1);
    const Object* branch = lib.Template("templates/branch");
    // The branch's copy of the leaf counts one edit of its own, and so does the scene's copy of
    // the branch. If the counter were copied along, Tree/Right/Tip would arrive at 3: one each
    // from leaf, branch and scene.
    EXPECT_EQ(branch->FindChild("Right/Tip")->GetComponent<Probe>()->edited, 1);
    EXPECT_EQ(branch->FindChild("Right")->GetComponent<Probe>()->edited, 1);
    EXPECT_EQ(lib.Template("templates/leaf")->GetComponent<Probe>()->edited, 1);
    EXPECT_FALSE(lib.Template("templates/leaf")->GetComponent<Probe>()->created) << "the library runs no hooks";
}

TEST_F(ContentLibraryTest, BakedMembersAreSharedByCopiesAndBakedAgainWhereAFilePlacesThem) {
    ASSERT_TRUE(lib.LoadScene(world, "scenes/level")) << Lines(lib.errors());
    const Object* leaf = lib.Template("templates/leaf");
    ASSERT_NE(leaf, nullptr);
    const Probe& tip = *leaf->FindChild("Tip")->GetComponent<Probe>();
    ASSERT_TRUE(tip.bakedLabel);
    Object& copy = world.Instantiate(*leaf);
    EXPECT_EQ(copy.FindChild("Tip")->GetComponent<Probe>()->bakedLabel, tip.bakedLabel) << "a run-time copy shares the bake";
    // The template's Tip is labelled "tip" and the branch overrides that with "right tip". A bake
    // carried over from the template would still hold the old label.
    const Probe& placed = ProbeAt("Tree/Right/Tip");
    ASSERT_TRUE(placed.bakedLabel);
    EXPECT_EQ(*placed.bakedLabel, "right tip") << "baked again with the file's overrides";
}

TEST_F(ContentLibraryTest, TemplatesAreReadOnceAndCopiedWithInstantiate) {
    const Object* leaf = lib.Template("templates/leaf");
    ASSERT_NE(leaf, nullptr) << Lines(lib.errors());
    // The count is taken after the first read, so the second request must return the same object
    // and add nothing to the library's world.
    std::size_t libraryObjects = lib.library().objectCount();
    EXPECT_EQ(lib.Template("templates/leaf"), leaf);
    EXPECT_EQ(lib.library().objectCount(), libraryObjects);

    Object& copy = world.Instantiate(*leaf);
    // The leaf has a Probe on its root and one on its Tip, hence 2. Reading the template adds
    // nothing to the counter, because hooks do not run in the library.
    EXPECT_EQ(gCreates, 2);
    EXPECT_EQ(copy.GetComponent<Probe>()->target.Get(), copy.FindChild("Tip"));
    // Instantiate at run time does not run the edit hook, unlike placement by a file, and the
    // template's count of 1 is not carried over.
    EXPECT_EQ(copy.GetComponent<Probe>()->edited, 0);
}

TEST_F(ContentLibraryTest, InstalledLoaderBuildsScenesByShortNameAndReloadRebuildsThem) {
    lib.InstallSceneLoader(world);
    ASSERT_TRUE(world.LoadSceneNow("level")) << Lines(lib.errors());
    EXPECT_EQ(world.activeScene(), "level");
    const std::size_t objects = world.objectCount();
    const int creates = gCreates;
    ObjectHandle oldSetup = Find("Setup");
    // One changed field and one destroyed child give the reload something to put right; without
    // them, a reload that did nothing could pass the later checks on speed and Extra.
    ProbeAt("Setup").speed = 100;
    world.Destroy(Find("Tree/Extra"));
    RunFrame(world, 1.0f / 60.0f);
    EXPECT_EQ(world.objectCount(), objects - 1);

    world.LoadScene("level");
    RunFrame(world, 1.0f / 60.0f);
    // The handle must go empty even though the new scene has an object at the same path, since it
    // refers to the old object and not to a name.
    EXPECT_FALSE(oldSetup);
    EXPECT_EQ(gDestroys, creates) << "every created Probe of the old scene was destroyed";
    EXPECT_EQ(world.objectCount(), objects);
    EXPECT_EQ(ProbeAt("Setup").speed, 2.0f);
    EXPECT_NE(Find("Tree").FindChild("Extra"), nullptr);
    // The second load has to create exactly as many Probes as the first, so the running total
    // doubles.
    EXPECT_EQ(gCreates, 2 * creates);
    EXPECT_TRUE(lib.errors().empty()) << Lines(lib.errors());

    // The reload is a copy of the scene built at the first load: it must be what a build
    // from the file gives, its references inside the new scene, its hooks run as a build's.
    Probe& setup = ProbeAt("Setup");
    EXPECT_EQ(setup.target.Get(), &Find("Tree/Right/Tip"));
    EXPECT_EQ(&setup.target.Get()->world(), &world);
    EXPECT_EQ(setup.peer.Get(), Find("Tree/Left").GetComponent<Probe>());
    ASSERT_EQ(setup.list.size(), 3u);
    EXPECT_EQ(setup.list[1].Get(), &Find("Level"));
    EXPECT_EQ(setup.spawn.get(), lib.Template("templates/leaf")) << "templates stay the library's";
    EXPECT_EQ(setup.edited, 1);
    EXPECT_TRUE(setup.targetSetWhenEdited);
    EXPECT_FALSE(setup.createdWhenEdited);
    EXPECT_EQ(ProbeAt("Tree/Right/Tip").edited, 1);
    EXPECT_FALSE(ProbeAt("Tree").enabled());
    EXPECT_FALSE(Find("Hidden").activeSelf());
    EXPECT_EQ(ProbeAt("Hidden").target.Get(), &Find("Setup"));
}

TEST_F(ContentLibraryTest, AReloadCopiesTheSceneBuiltAtItsFirstReading) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir / "scenes");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the loader reads it. The directory is declared before the library, so it
    // outlives it.
    std::ofstream(dir / "scenes/s.json") << R"({"name": "Level", "children": [
        {"name": "Setup", "components": [{"type": "Probe", "speed": 3}]}]})";
    ContentLibrary own(dir.path());
    own.InstallSceneLoader(world);
    ASSERT_TRUE(world.LoadSceneNow("s")) << Lines(own.errors());
    // Reading the file again would now fail to parse and leave an error, so a clean reload with
    // speed 3 shows that the file was not consulted.
    std::ofstream(dir / "scenes/s.json") << "not JSON any more";
    world.LoadScene("s");
    RunFrame(world, 1.0f / 60.0f);
    EXPECT_TRUE(own.errors().empty()) << Lines(own.errors());
    EXPECT_EQ(ProbeAt("Setup").speed, 3.0f) << "copied again from the scene built at the first load";
}

TEST_F(ContentLibraryTest, ValidateAllAcceptsValidContent) {
    EXPECT_TRUE(lib.ValidateAll()) << Lines(lib.errors());
    EXPECT_TRUE(lib.errors().empty());
    // Content is built only to be checked, so no Probe may have been created; the asset can still
    // be fetched afterwards.
    EXPECT_EQ(gCreates, 0) << "validation runs no creation hooks";
    EXPECT_NE(lib.Asset("design"), nullptr);
}

}  // namespace

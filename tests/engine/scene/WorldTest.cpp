/*
 * Drives a World frame by frame and checks when its objects, components and handles come and go.
 * Components append their hook calls to one global log, gLog, and the tests compare that log, or
 * handles and object counts, after calls to RunFrame. Destroy and LoadScene only file a request
 * that a later RunFrame carries out, while DestroyNow, LoadSceneNow and SetActive take effect
 * within the call, so where a test places its frames matters as much as what it calls. The
 * template tests build their source tree in a second, inert world and copy it into the fixture's
 * world, which runs the hooks.
 */
#include "engine/content/TypeRegistry.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;

namespace {

// One frame of game time. The delayed-destroy tests count frames against it: a delay of 0.1 s is
// over after 6 or 7 frames, one of 0.5 s after about 30 at normal time scale.
constexpr float kDt = 1.0f / 60.0f;

// Shared by the components of every world in the process, so the order of entries is the order of
// calls across objects. Tests clear it midway to drop the entries of their setup.
std::vector<std::string> gLog;

// Logs each hook as "tag:hook". It is not registered with the TypeRegistry, which the template
// test relies on to see that an unregistered component is left out of a copy.
struct Recorder : Component {
    explicit Recorder(std::string t = {}) : tag(std::move(t)) {}
    std::string tag;
    void Say(const std::string& what) { gLog.push_back(tag + ":" + what); }
    void OnCreate() override { Say("create"); }
    void OnEnable() override { Say("enable"); }
    void OnDisable() override { Say("disable"); }
    void OnStart() override { Say("start"); }
    void OnUpdate() override { Say("update"); }
    void OnLateUpdate() override { Say("late"); }
    void OnDestroy() override { Say("destroy"); }
};

// The tag goes through AddComponent to the constructor, so it is already set when OnCreate logs it
// during the same call.
Recorder& AddRecorder(Object& o, std::string tag) { return o.AddComponent<Recorder>(std::move(tag)); }

// A registered component with a reference, to check template copies.
struct Linker : Component {
    float value = 0;
    ObjectHandle target;
    Handle<Linker> peer;
    std::vector<ObjectHandle> list;
    int runtimeOnly = 0;  // not a field: never copied
    // Lists what a template copy carries over. A member left out here, as runtimeOnly is, starts
    // at its default in the copy.
    static void Describe(TypeBuilder<Linker>& t) {
        t.Field("value", &Linker::value).Field("target", &Linker::target).Field("peer", &Linker::peer).Field("list", &Linker::list);
    }
};

class WorldTest : public ::testing::Test {
protected:
    // Clears before the test rather than after it, so entries logged while the previous fixture's
    // world was torn down are gone too. Registration is repeated for each test that runs, so
    // registering the same type again has to be harmless.
    void SetUp() override {
        gLog.clear();
        TypeRegistry::Global().Register<Linker>("Linker");
    }
    World world;
};

TEST_F(WorldTest, HandlesReadEmptyAfterDestructionEvenWhenTheSlotIsReused) {
    Object& o = world.CreateObject("a");
    ObjectHandle h = o;
    Handle<Recorder> hc = &AddRecorder(o, "a");
    world.Destroy(o);
    EXPECT_TRUE(h) << "Destroy is deferred to the end of the frame";
    RunFrame(world, kDt);
    EXPECT_FALSE(h);
    EXPECT_FALSE(hc);
    // Gives the world a chance to reuse the freed slots. The old handles must stay empty even if
    // the new object and component now occupy them, while a handle made from the new object
    // resolves.
    Object& again = world.CreateObject("b");
    AddRecorder(again, "b");
    EXPECT_FALSE(h);
    EXPECT_FALSE(hc);
    EXPECT_EQ(ObjectHandle(again).Get(), &again);
}

TEST_F(WorldTest, HandlesFromAnEndedWorldNeverResolveInANewOne) {
    // Declared outside the block so that it outlives the world it points into.
    ObjectHandle old;
    {
        World first;
        old = first.CreateObject("a");
    }
    // The next world may well live at the same address and reuse slot 0.
    for (int i = 0; i < 3; ++i) {
        World next;
        next.CreateObject("b");
        EXPECT_FALSE(old);
    }
}

TEST_F(WorldTest, LifecycleRunsInFrameOrder) {
    Object& o = world.CreateObject("o");
    AddRecorder(o, "a");
    AddRecorder(o, "b");
    // Create and enable run as a pair inside each AddComponent, before any frame. Start, update
    // and late update wait for the frame and go phase by phase over all components, so "b:start"
    // comes before "a:update".
    EXPECT_EQ(gLog, (std::vector<std::string>{"a:create", "a:enable", "b:create", "b:enable"}));
    gLog.clear();
    RunFrame(world, kDt);
    EXPECT_EQ(gLog, (std::vector<std::string>{"a:start", "b:start", "a:update", "b:update", "a:late", "b:late"}));
    gLog.clear();
    world.Destroy(o);
    RunFrame(world, kDt);
    // The doomed object still gets its full last frame. Only then is it taken down, component by
    // component, with disable directly before destroy. Start does not appear, having run in the
    // frame before.
    EXPECT_EQ(gLog, (std::vector<std::string>{"a:update", "b:update", "a:late", "b:late", "a:disable", "a:destroy",
                                              "b:disable", "b:destroy"}));
}

// Only components whose class overrides a per-frame hook are visited for it, however the
// override is inherited or declared, and however the component was made; the order is still
// creation order.
namespace {
struct OnlyLate : Component {
    void OnLateUpdate() override { gLog.push_back("late"); }
};
// Overrides nothing itself: its hooks come from Recorder, so a check that looked only at the
// class's own members would miss them.
struct Inherits : Recorder {
    Inherits() : Recorder("heir") {}
};
// Its override is private, and the test adds it through the registry, where the adding code never
// names the class. Its update hook must be found all the same.
class Hidden : public Component {
public:
    static void Describe(TypeBuilder<Hidden>&) {}

private:
    void OnUpdate() override { gLog.push_back("hidden:update"); }
};
struct Quiet : Component {};
}  // namespace

TEST_F(WorldTest, FramesVisitExactlyTheComponentsWithPerFrameHooks) {
    // The hook masks are compile-time constants, so a wrong one stops the build instead of failing
    // a test.
    static_assert(FrameHooksOf<Quiet>() == 0);
    static_assert(FrameHooksOf<OnlyLate>() == kLateUpdateHook);
    static_assert(FrameHooksOf<Inherits>() == kAllFrameHooks);
    TypeRegistry::Global().Register<Hidden>("WorldTestHidden");
    Object& o = world.CreateObject("o");
    o.AddComponent<Quiet>();
    o.AddComponent<Inherits>();
    o.AddComponent<OnlyLate>();
    // The component arrives already built by the registry's create function, together with its
    // type entry, instead of being constructed by a typed AddComponent call.
    o.AddComponent(TypeRegistry::Global().Find("WorldTestHidden")->create(), TypeRegistry::Global().Find("WorldTestHidden"));
    AddRecorder(o, "last");
    RunFrame(world, kDt);
    // Drops the create, enable and start entries along with the first frame's updates, leaving one
    // plain frame to compare.
    gLog.clear();
    RunFrame(world, kDt);
    EXPECT_EQ(gLog, (std::vector<std::string>{"heir:update", "hidden:update", "last:update", "heir:late", "late", "last:late"}));
}

TEST_F(WorldTest, ManySiblingsDestroyedTogetherLeaveTheOthersInOrder) {
    Object& parent = world.CreateObject("parent");
    std::vector<ObjectHandle> all;
    for (int i = 0; i < 10; ++i) all.emplace_back(world.CreateObject(std::to_string(i), &parent));
    // Indices 0, 3, 6 and 9 go at the end of the next frame; 1, 4 and 7 follow after half a
    // second. Both sets are scattered, including the first and last child, so closing the gaps
    // must not disturb the order of those that stay.
    for (int i = 0; i < 10; i += 3) world.Destroy(*all[i]);
    for (int i = 1; i < 10; i += 3) world.Destroy(*all[i], 0.5f);  // due together later
    Object& root = world.CreateObject("root");
    world.Destroy(root);
    RunFrame(world, kDt);
    auto names = [&] {
        std::vector<std::string> out;
        for (const Object* c : parent.children()) out.push_back(c->name());
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"1", "2", "4", "5", "7", "8"}));
    EXPECT_EQ(world.roots().size(), 1u);
    // With the frame above this makes 41 frames, about 0.68 s, well past the 0.5 s delay.
    for (int i = 0; i < 40; ++i) RunFrame(world, kDt);
    EXPECT_EQ(names(), (std::vector<std::string>{"2", "5", "8"}));
    EXPECT_FALSE(all[0]);
    EXPECT_FALSE(all[1]);
}

TEST_F(WorldTest, LoadBatchDefersCreationUntilEverythingExists) {
    world.BeginLoad();
    Object& root = world.CreateObject("root");
    AddRecorder(root, "root");
    Object& child = world.CreateObject("child", &root);
    AddRecorder(child, "child");
    EXPECT_TRUE(gLog.empty());
    world.EndLoad();
    // EndLoad runs the held-back hooks parent first, still pairing create and enable for each
    // component, and needs no frame to do it.
    EXPECT_EQ(gLog, (std::vector<std::string>{"root:create", "root:enable", "child:create", "child:enable"}));
}

TEST_F(WorldTest, InactiveObjectsWaitForActivation) {
    Object& parent = world.CreateObject("p");
    parent.SetActive(false);
    Object& child = world.CreateObject("c", &parent);
    AddRecorder(child, "c");
    RunFrame(world, kDt);
    // Under an inactive parent not even OnCreate runs, although the child itself was never
    // switched off.
    EXPECT_TRUE(gLog.empty());
    parent.SetActive(true);
    // Activation runs create and enable at once, in the SetActive call; start still waits for the
    // next frame.
    EXPECT_EQ(gLog, (std::vector<std::string>{"c:create", "c:enable"}));
    gLog.clear();
    RunFrame(world, kDt);
    EXPECT_EQ(gLog, (std::vector<std::string>{"c:start", "c:update", "c:late"}));
    gLog.clear();
    parent.SetActive(false);
    RunFrame(world, kDt);
    // The disable entry comes from SetActive itself. The frame after it adds nothing, since a
    // disabled component gets no updates.
    EXPECT_EQ(gLog, (std::vector<std::string>{"c:disable"}));
}

TEST_F(WorldTest, ADisableHookMayAddChildrenWhileItsSubtreeIsWalked) {
    // Its disable hook adds eight objects to the parent whose children are being walked at that
    // moment. A walk holding iterators into a growing vector would be left with dangling ones.
    struct Spawner : Recorder {
        using Recorder::Recorder;
        void OnDisable() override {
            Recorder::OnDisable();
            for (int i = 0; i < 8; ++i) world().CreateObject("spawned", object().parent());
        }
    };
    Object& root = world.CreateObject("root");
    Object& child = world.CreateObject("child", &root);
    child.AddComponent<Spawner>("s");
    AddRecorder(world.CreateObject("sibling", &root), "sibling");
    gLog.clear();
    root.SetActive(false);
    EXPECT_EQ(gLog, (std::vector<std::string>{"s:disable", "sibling:disable"}));
    // The child, the sibling and eight spawned objects. The log above shows that the sibling
    // behind the spawner was still reached, and just once.
    EXPECT_EQ(root.children().size(), 10u);
}

TEST_F(WorldTest, DestroyNowInsideAnUpdateIsSafe) {
    // Destroys its object from within its own update, in the middle of the pass over components.
    // The recorder added after it is next in creation order, so it must be skipped in this same
    // frame.
    struct SelfDestruct : Component {
        void OnUpdate() override { world().DestroyNow(object()); }
    };
    Object& o = world.CreateObject("o");
    o.AddComponent<SelfDestruct>();
    AddRecorder(o, "r");
    Object& other = world.CreateObject("other");
    AddRecorder(other, "x");
    RunFrame(world, kDt);
    RunFrame(world, kDt);
    // The recorder on the destroyed object never updates; the other object goes on.
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "r:update"), 0);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "x:update"), 2);
    EXPECT_EQ(world.objectCount(), 1u);
}

TEST_F(WorldTest, ADestroyHookThatDestroysItsOwnObjectRunsOnce) {
    // Removing a component whose hooks destroy their own object at once: each hook still runs
    // once, and the component's slot is released once (a second release would hand the same
    // slot to two later components).
    struct TakesObjectAlong : Recorder {
        using Recorder::Recorder;
        // Logs before calling DestroyNow, which re-enters the teardown of this very component
        // while its removal is still under way.
        void OnDisable() override { Recorder::OnDisable(); world().DestroyNow(object()); }
        void OnDestroy() override { Recorder::OnDestroy(); world().DestroyNow(object()); }
    };
    Object& o = world.CreateObject("o");
    auto& c = o.AddComponent<TakesObjectAlong>("c");
    AddRecorder(o, "r");
    gLog.clear();
    // Asks for the component only. The recorder "r" on the same object is destroyed as well,
    // because the hooks of "c" take the whole object with them.
    world.Destroy(c);
    RunFrame(world, kDt);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "c:disable"), 1);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "c:destroy"), 1);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "r:destroy"), 1);
    EXPECT_EQ(world.objectCount(), 0u);
    EXPECT_EQ(world.componentCount(), 0u);
    Object& next = world.CreateObject("next");
    Handle<Recorder> a = &AddRecorder(next, "a");
    Handle<Recorder> b = &AddRecorder(next, "b");
    // A slot released twice would be handed to both new components, and the two handles would then
    // resolve to the same one.
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(a->tag, "a");
    EXPECT_EQ(b->tag, "b");
}

TEST_F(WorldTest, NothingJoinsADestroyedObject) {
    // A destroyed object stays in memory until the frame's end, and code holding it from
    // earlier in the call may still try to hang things on it; none of that may outlive the
    // object's memory through a handle or a parent pointer.
    Object& parent = world.CreateObject("parent");
    Object& stray = world.CreateObject("stray");
    world.DestroyNow(parent);
    // The reference AddRecorder returns can still be used to make a handle, since the object's
    // memory lasts until the frame ends, but the handle must already read empty.
    Handle<Recorder> late = &AddRecorder(parent, "late");
    EXPECT_FALSE(late) << "a component added to a destroyed object is destroyed at once";
    EXPECT_FALSE(stray.SetParent(&parent)) << "parenting under a destroyed object is refused";
    parent.SetSiblingIndex(0);  // no list holds it any more: nothing to reorder
    EXPECT_EQ(world.roots(), (std::vector<Object*>{&stray}));
    // From here on `parent` may refer to freed memory, so the checks below use only the handle,
    // the stray object and the world's counts.
    RunFrame(world, kDt);
    EXPECT_FALSE(late);
    EXPECT_EQ(stray.parent(), nullptr);
    EXPECT_EQ(world.objectCount(), 1u);
    EXPECT_EQ(world.componentCount(), 0u);
    EXPECT_TRUE(gLog.empty()) << "no hook runs on a component of a destroyed object";
}

TEST_F(WorldTest, DelayedDestroyOfAKeptObjectSurvivesASceneLoad) {
    world.SetSceneLoader([](World& w, const std::string&) {
        w.CreateObject("scene");
        return true;
    });
    ASSERT_TRUE(world.LoadSceneNow("level"));
    Object& kept = world.CreateObject("kept");
    world.KeepAcrossLoads(kept);
    ObjectHandle h = kept;
    world.Destroy(kept, 0.1f);
    world.LoadScene("level");
    RunFrame(world, kDt);
    EXPECT_TRUE(h);
    // Seven frames in all, about 0.117 s, which passes the 0.1 s delay. The load happened in the
    // first of them, so the pending destruction had to outlast it.
    for (int i = 0; i < 6; ++i) RunFrame(world, kDt);
    EXPECT_FALSE(h) << "the load must not cancel a destruction that was asked for";
}

TEST_F(WorldTest, DelayedDestroyUsesScaledTime) {
    Object& o = world.CreateObject("o");
    ObjectHandle h = o;
    world.Destroy(o, 0.5f);
    world.time().timeScale = 0.5f;
    // Each frame advances game time by only 1/120 s at half speed: 59 frames give 0.492 s, and the
    // sixtieth reaches the 0.5 s delay. Measured in unscaled time, the object would have gone
    // after 30 frames.
    for (int i = 0; i < 59; ++i) RunFrame(world, kDt);  // 0.49 s of game time
    EXPECT_TRUE(h);
    RunFrame(world, kDt);
    EXPECT_FALSE(h);
}

TEST_F(WorldTest, LookupsFollowHierarchyOrder) {
    Object& root = world.CreateObject("root");
    Object& a = world.CreateObject("a", &root);
    Object& a1 = world.CreateObject("a1", &a);
    Object& b = world.CreateObject("b", &root);
    auto& ra1 = AddRecorder(a1, "a1");
    auto& rb = AddRecorder(b, "b");
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(), &ra1) << "depth first: a's subtree before b";
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>(), (std::vector<Recorder*>{&ra1, &rb}));
    a.SetActive(false);
    // With "a" inactive its subtree is passed over, so the search falls through to "b". Passing
    // true includes inactive objects again and restores the depth-first answer.
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(), &rb);
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(true), &ra1);
    // The upward search begins at the object itself, so a1 finds its own recorder.
    EXPECT_EQ(a1.GetComponentInParent<Recorder>(true), &ra1);
    EXPECT_EQ(world.FindFirst<Recorder>(), &rb);
    EXPECT_EQ(root.FindChild("a/a1"), &a1);
    // Each ".." climbs one parent: from a1 to a, then to root, then down to b.
    EXPECT_EQ(a1.FindChild("../../b"), &b);
    EXPECT_EQ(root.FindChild("a/missing"), nullptr);
}

TEST_F(WorldTest, ReparentingKeepsOrResetsTheWorldPose) {
    Object& p = world.CreateObject("p");
    p.transform().SetLocalPosition({10, 0, 0});
    p.transform().SetLocalRotation(math::Euler(0, 90, 0));
    Object& c = world.CreateObject("c");
    c.transform().SetLocalPosition({1, 2, 3});
    c.SetParent(&p, true);
    // The local values were recomputed to hold the world position, although the parent is moved
    // and turned.
    EXPECT_NEAR(glm::distance(c.transform().position(), Vec3(1, 2, 3)), 0.0f, 1e-5f);
    c.SetParent(nullptr, false);
    // Detaching without keeping the pose leaves the local values computed under p, so they are set
    // afresh before the second case.
    c.transform().SetLocalPosition({1, 2, 3});
    c.SetParent(&p, false);
    // Local (1,2,3) under a parent turned 90° about y: x' = z, z' = -x.
    EXPECT_NEAR(glm::distance(c.transform().position(), Vec3(10 + 3, 2, -1)), 0.0f, 1e-5f);
    EXPECT_FALSE(p.SetParent(&c)) << "an object cannot move under its own child";
}

TEST_F(WorldTest, TemplateCopyRemapsInternalReferences) {
    World library;
    library.SetInert(true);
    Object& t = library.CreateObject("T");
    Object& child = library.CreateObject("child", &t);
    auto& lt = t.AddComponent<Linker>();
    auto& lc = child.AddComponent<Linker>();
    lt.value = 4;
    lt.target = child;
    lt.peer = &lc;
    // Holds the template's own root as well as its child, so the remapping has to cover the root
    // of the copied tree too.
    lt.list = {child, t};
    lt.runtimeOnly = 9;
    AddRecorder(t, "skipped");  // unregistered type: not copied

    Object& copy = world.Instantiate(t);
    Object* copyChild = copy.FindChild("child");
    ASSERT_NE(copyChild, nullptr);
    auto* cl = copy.GetComponent<Linker>();
    ASSERT_NE(cl, nullptr);
    EXPECT_EQ(cl->value, 4);
    // References into the copied tree must lead to the counterparts in the copy. Left as they
    // were, they would point into the library world.
    EXPECT_EQ(cl->target.Get(), copyChild);
    EXPECT_EQ(cl->peer.Get(), copyChild->GetComponent<Linker>());
    EXPECT_EQ(cl->list, (std::vector<ObjectHandle>{copyChild, copy}));
    EXPECT_EQ(cl->runtimeOnly, 0);
    EXPECT_EQ(copy.GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(gLog.empty()) << "the inert library never runs hooks";
}

TEST_F(WorldTest, CopyIntoItsOwnSubtreeCopiesTheSubtreeAsItWasBefore) {
    // The copy lands inside the very tree being copied: it must not copy itself as it grows.
    Object& root = world.CreateObject("root");
    Object& child = world.CreateObject("child", &root);
    world.CreateObject("grandchild", &child);
    Object& underRoot = world.Instantiate(root, &root);
    // The original child and the new copy, which is added last.
    ASSERT_EQ(root.children().size(), 2u);
    EXPECT_EQ(root.children()[1], &underRoot);
    ASSERT_EQ(underRoot.children().size(), 1u);
    EXPECT_EQ(underRoot.children()[0]->children().size(), 1u);
    // Three objects copied once make six. The next copy takes all six, the first copy included,
    // and ends at twelve.
    EXPECT_EQ(world.objectCount(), 6u);
    Object& underChild = world.Instantiate(root, &child);  // deeper inside: the same holds
    ASSERT_NE(underChild.FindChild("child"), nullptr);
    EXPECT_EQ(underChild.FindChild("child")->children().size(), 1u) << "no copy of the copy being made";
    EXPECT_EQ(world.objectCount(), 12u);
}

TEST_F(WorldTest, CopiesAreCreatedDepthFirstInHierarchyOrder) {
    // Creation order is update order: a copy updates like the tree it was copied from.
    struct Tagged : Component {
        std::string tag;
        static void Describe(TypeBuilder<Tagged>& t) { t.Field("tag", &Tagged::tag); }
        void OnUpdate() override { gLog.push_back(tag); }
    };
    TypeRegistry::Global().Register<Tagged>("WorldTestTagged");
    World library;
    library.SetInert(true);
    Object& root = library.CreateObject("root");
    Object& a = library.CreateObject("a", &root);
    library.CreateObject("a1", &a);
    library.CreateObject("b", &root);
    // The two indexed entries are a1 and b. Depth first gives root, a, a1, b, where going level by
    // level would put b before a1, so the expected log tells the two orders apart.
    for (Object* o : {&root, &a, a.children()[0], root.children()[1]}) o->AddComponent<Tagged>().tag = o->name();
    world.Instantiate(root);
    RunFrame(world, kDt);
    EXPECT_EQ(gLog, (std::vector<std::string>{"root", "a", "a1", "b"}));
}

TEST_F(WorldTest, SceneReloadKeepsOnlyObjectsKeptAcrossLoads) {
    int loads = 0;
    world.SetSceneLoader([&](World& w, const std::string&) {
        ++loads;
        AddRecorder(w.CreateObject("scene"), "scene");
        return true;
    });
    ASSERT_TRUE(world.LoadSceneNow("level"));
    Object& kept = world.CreateObject("kept");
    world.KeepAcrossLoads(kept);
    ObjectHandle keptHandle = kept;
    // Taken from the first load's object. The reload builds another of the same name, so this
    // handle must read empty while the lookup by name succeeds.
    ObjectHandle first = world.FindObject("scene");
    gLog.clear();
    world.LoadScene("level");
    RunFrame(world, kDt);
    EXPECT_EQ(loads, 2);
    EXPECT_TRUE(keptHandle);
    EXPECT_FALSE(first);
    EXPECT_NE(world.FindObject("scene"), nullptr);
    // The old scene finishes its frame, is destroyed, then the new one is built.
    auto destroyed = std::find(gLog.begin(), gLog.end(), "scene:destroy");
    ASSERT_NE(destroyed, gLog.end());
    // The search stops at the destroy entry and returns that position when nothing is found, so
    // this holds only if a late update was logged before the destruction. The next line looks for
    // the new scene's create from there on.
    EXPECT_NE(std::find(gLog.begin(), destroyed, "scene:late"), destroyed);
    EXPECT_NE(std::find(destroyed, gLog.end(), "scene:create"), gLog.end());
    EXPECT_EQ(world.activeScene(), "level");
}

// Counts its own destructor: when the world frees a component's memory, not its hooks.
int gFreed = 0;
struct Freed : Component {
    ~Freed() override { ++gFreed; }
};

TEST_F(WorldTest, AReloadRunsTheOldScenesHooksAtOnceAndFreesItOverTheNextFrames) {
    constexpr int kObjects = 300;  // several frames' worth of freeing
    world.SetSceneLoader([&](World& w, const std::string&) {
        Object& root = w.CreateObject("scene");
        AddRecorder(root, "scene");
        // One root and 299 parts make kObjects objects, but only the parts count themselves when
        // freed, hence the kObjects - 1 below.
        for (int i = 0; i < kObjects - 1; ++i) w.CreateObject("part", &root).AddComponent<Freed>();
        return true;
    });
    ASSERT_TRUE(world.LoadSceneNow("level"));
    ObjectHandle old = world.FindObject("scene");
    ObjectHandle part = old->children().front();
    gFreed = 0;
    gLog.clear();
    world.LoadScene("level");
    RunFrame(world, kDt);
    EXPECT_FALSE(old);
    EXPECT_FALSE(part);
    EXPECT_NE(std::find(gLog.begin(), gLog.end(), "scene:destroy"), gLog.end()) << "hooks run at the reload";
    // Counts the new scene alone: old objects still waiting to be freed are no longer part of the
    // world's count.
    EXPECT_EQ(world.objectCount(), static_cast<std::size_t>(kObjects));
    EXPECT_LT(gFreed, kObjects - 1) << "the whole old scene was freed in the reload's frame";
    for (int i = 0; i < 10; ++i) RunFrame(world, kDt);
    // Exact on purpose: every old part was freed once, and none of the new scene's parts were
    // touched.
    EXPECT_EQ(gFreed, kObjects - 1);

    // What is still waiting when the world goes is freed with it.
    gFreed = 0;
    {
        World other;
        other.SetSceneLoader([&](World& w, const std::string&) {
            for (int i = 0; i < kObjects; ++i) w.CreateObject("part").AddComponent<Freed>();
            return true;
        });
        ASSERT_TRUE(other.LoadSceneNow("level"));
        other.LoadScene("level");
        // One frame performs the reload and no more follow, so freeing may still be unfinished
        // when the block ends and the world is destroyed.
        RunFrame(other, kDt);
    }
    // 300 parts from each of the two loads: the replaced scene and the one still live both go with
    // the world.
    EXPECT_EQ(gFreed, 2 * kObjects);
}

}  // namespace

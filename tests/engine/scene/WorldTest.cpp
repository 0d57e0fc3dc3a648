#include "engine/runtime/FrameLoop.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
struct Recorder : Component {
    std::vector<std::string>* log = nullptr;
    std::string tag;
    void Say(const char* what) { if (log) log->push_back(tag + ":" + what); }
    void OnCreate() override { Say("create"); }
    void OnStart() override { Say("start"); }
    void OnUpdate() override { Say("update"); }
    void OnDestroy() override { Say("destroy"); }
};
}  // namespace

TEST(World, HandlesReadEmptyAfterDestruction) {
    World w;
    Object& o = w.CreateObject("a");
    ObjectHandle h = o;
    auto& c = o.AddComponent<Recorder>();
    Handle<Recorder> hc = &c;
    EXPECT_TRUE(h);
    EXPECT_TRUE(hc);
    w.Destroy(o);
    EXPECT_TRUE(h);  // deferred
    RunFrame(w, 1 / 60.0f);
    EXPECT_FALSE(h);
    EXPECT_FALSE(hc);
    Object& again = w.CreateObject("b");  // reuses the slot
    EXPECT_FALSE(h);
    EXPECT_EQ(ObjectHandle(again).Get(), &again);
}

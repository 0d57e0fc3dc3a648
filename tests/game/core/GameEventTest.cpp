/*
 * Pins down the rules of GameEvent: the order of calls, duplicates, removal, changes made during a
 * raise, the trace, and subscriptions tied to a component. The first part runs a table of short
 * scripts against a Bus, whose listeners write each call into one shared log that is compared
 * whole, so order and count are both checked. The trace tests install a sink and compare the
 * reported names and JSON arguments. The last part uses real components in a world and shows that
 * their subscriptions end when they are destroyed.
 */
#include "game/core/GameEvent.h"
#include "game/core/GameEvents.h"
#include "game/core/LevelConfig.h"

#include "engine/runtime/RunnerHooks.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using game::GameEvent;

namespace {

using Log = std::vector<std::string>;

struct Base {
    virtual ~Base() = default;
    std::string name;
    // Borrowed, and set by Bus before any handler can run; Handle uses it without a null check.
    Log* log = nullptr;
    std::function<void(int)> also;  // extra work done inside Handle (removing, adding, raising...)
    void Handle(int v) {
        // The entry is written before the extra work, so in the log a handler stands ahead of
        // whatever it sets off.
        log->push_back(name + ":" + std::to_string(v));
        if (also) also(v);
    }
    void Other(int v) { log->push_back(name + ".other:" + std::to_string(v)); }
};
// The virtual destructor and the int give this class a size, which pushes Base away from the start
// of Listener.
struct Padding {
    virtual ~Padding() = default;
    int pad = 0;
};
// Base is not the first base class here, so a Listener* and its Base* differ in address.
struct Listener : Padding, Base {};

// A free function has no object to carry the log, so it goes through this global. It points into
// the Bus built last and must not be used after that Bus is gone.
Log* gFreeLog = nullptr;
void FreeHandler(int v) { gFreeLog->push_back("free:" + std::to_string(v)); }

struct Bus {
    GameEvent<int> event{"OnTest"};
    Log log;
    Listener a, b, c;
    Bus() {
        // The first pair fixes the element type; the two braced lists after it convert to that.
        for (auto [l, n] : {std::pair{&a, "A"}, {&b, "B"}, {&c, "C"}}) {
            l->name = n;
            l->log = &log;
        }
        gFreeLog = &log;
    }
    // Passes a Listener* with a method of Base, so the pointer has to be converted to the method's
    // class before the call.
    void Add(Listener& l) { event.Add(&l, &Base::Handle); }
    void Remove(Listener& l) { event.Remove(&l, &Base::Handle); }
};

// One script and the log it must leave. Entries read "A:1" for Handle, "A.other:2" for Other and
// "free:3" for the free function, the number being the raised value.
struct BusCase {
    const char* name;
    std::function<void(Bus&)> run;
    Log expected;
};

class GameEventSemantics : public ::testing::TestWithParam<BusCase> {};

TEST_P(GameEventSemantics, CallsTheExpectedHandlersInOrder) {
    // A new Bus for each case, so neither subscriptions nor log entries carry over.
    Bus bus;
    GetParam().run(bus);
    EXPECT_EQ(bus.log, GetParam().expected);
}

const BusCase kBusCases[] = {
    {"EmptyRaiseCallsNothing", [](Bus& b) { b.event.Raise(1); }, {}},
    {"HandlersRunInOrderOfAddition",
     [](Bus& b) {
         // Added as B, A, C, unlike the order of declaration, so sorting by name or address could
         // not give the expected log.
         b.Add(b.b);
         b.Add(b.a);
         b.Add(b.c);
         b.event.Raise(7);
     },
     {"B:7", "A:7", "C:7"}},
    {"AddedTwiceRunsTwice",
     [](Bus& b) {
         b.Add(b.a);
         b.Add(b.a);
         b.event.Raise(1);
     },
     {"A:1", "A:1"}},
    {"RemovingADuplicateOnceLeavesOneCall",
     [](Bus& b) {
         b.Add(b.a);
         b.Add(b.a);
         b.Remove(b.a);
         b.event.Raise(1);
     },
     {"A:1"}},
    {"RemoveTakesOutTheLastEqualEntry",
     [](Bus& b) {
         b.Add(b.a);
         b.Add(b.b);
         b.Add(b.a);
         // The list A, B, A becomes A, B. Taking out the first A instead would leave B, A and log
         // "B:1" first.
         b.Remove(b.a);
         b.event.Raise(1);
     },
     {"A:1", "B:1"}},
    {"RemovingAnAbsentHandlerDoesNothing",
     [](Bus& b) {
         b.Add(b.a);
         b.Remove(b.b);
         // Right object, but a method that was not added: both parts of an entry must match for a
         // removal.
         b.event.Remove(&b.a, &Base::Other);
         b.event.Raise(1);
     },
     {"A:1"}},
    {"SameObjectDifferentMethodsAreDifferentEntries",
     [](Bus& b) {
         b.Add(b.a);
         b.event.Add(&b.a, &Base::Other);
         b.Remove(b.a);
         b.event.Raise(2);
     },
     {"A.other:2"}},
    {"RemovedThroughABasePointerOfTheSameObject",
     [](Bus& b) {
         b.event.Add(&b.a, &Base::Handle);  // added as Listener*
         // This pointer holds a different address from &b.a although it is the same object.
         // Comparing the addresses as passed in would miss the entry and leave "A:1" in the log.
         Base* asBase = &b.a;
         b.event.Remove(asBase, &Base::Handle);
         b.event.Raise(1);
     },
     {}},
    {"FreeFunctionsAddAndRemove",
     [](Bus& b) {
         b.event.Add(&FreeHandler);
         b.Add(b.a);
         b.event.Add(&FreeHandler);
         // Free functions follow the last-equal rule too: free, A, free becomes free, A.
         b.event.Remove(&FreeHandler);
         b.event.Raise(3);
     },
     {"free:3", "A:3"}},
    {"RemovalDuringARaiseTakesEffectFromTheNextRaise",
     [](Bus& b) {
         // B still runs in the first raise although A has just removed it. In the second raise A
         // removes it again, which finds nothing and does nothing.
         b.a.also = [&b](int) { b.Remove(b.b); };
         b.Add(b.a);
         b.Add(b.b);
         b.event.Raise(1);
         b.event.Raise(2);
     },
     {"A:1", "B:1", "A:2"}},
    {"SelfRemovalDuringARaise",
     [](Bus& b) {
         // B must not be skipped when the entry before it disappears in the middle of the walk.
         b.a.also = [&b](int) { b.Remove(b.a); };
         b.Add(b.a);
         b.Add(b.b);
         b.event.Raise(1);
         b.event.Raise(2);
     },
     {"A:1", "B:1", "B:2"}},
    {"AddDuringARaiseTakesEffectFromTheNextRaise",
     [](Bus& b) {
         b.a.also = [&b](int v) {
             // Adds C once. Without the condition the second raise would add another entry for it.
             if (v == 1) b.Add(b.c);
         };
         b.Add(b.a);
         b.event.Raise(1);
         b.event.Raise(2);
     },
     {"A:1", "A:2", "C:2"}},
    {"RaiseDuringARaiseWalksTheListAsItIsThen",
     [](Bus& b) {
         b.a.also = [&b](int v) {
             // The inner raise calls A again with 2; the condition stops it from raising without
             // end.
             if (v == 1) {
                 b.Add(b.c);
                 b.event.Raise(2);
             }
         };
         b.Add(b.a);
         b.Add(b.b);
         b.event.Raise(1);
     },
     // The inner raise sees C; the outer one goes on with its own list (A, B).
     {"A:1", "A:2", "B:2", "C:2", "B:1"}},
};

// The case name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Bus, GameEventSemantics, ::testing::ValuesIn(kBusCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GameEvent, HandlersMayTakeArgumentsByConstReferenceOrConvertibleTypes) {
    GameEvent<engine::Vec3, float> event{"OnTest"};
    struct H {
        engine::Vec3 got{0.0f};
        double scale = 0;
        void Take(const engine::Vec3& v, double s) {
            got = v;
            scale = s;
        }
    } h;
    event.Add(&h, &H::Take);
    event.Raise({1, 2, 3}, 0.5f);
    EXPECT_EQ(h.got, engine::Vec3(1, 2, 3));
    // 0.5 is exact in both float and double, so widening it loses nothing and plain equality
    // holds.
    EXPECT_EQ(h.scale, 0.5);
    event.Remove(&h, &H::Take);
    EXPECT_TRUE(event.empty());
}

// ---- trace ----

struct TraceLine {
    std::string event;
    nlohmann::json args;
};

class GameEventTrace : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RunnerHooks::SetTraceSink([this](std::string_view e, const nlohmann::json& a) {
            // The name arrives as a view, so it is copied into a string that can be read after the
            // raise.
            lines.push_back({std::string(e), a});
        });
    }
    // The sink captures this fixture and is global. Left in place, a raise in a later test would
    // write into a destroyed vector.
    void TearDown() override { engine::RunnerHooks::SetTraceSink(nullptr); }
    std::vector<TraceLine> lines;
};

TEST_F(GameEventTrace, EveryRaiseIsReportedWithArgumentsAsJson) {
    using game::GameEvents;
    engine::World world;
    engine::Object& level = world.CreateObject("Level 2");
    auto& config = level.AddComponent<game::LevelConfig>();

    // This test adds no handlers, yet each raise must be reported: the trace does not depend on
    // subscribers.
    GameEvents::OnGateTriggered.Raise(game::GateType::adder, 5);
    GameEvents::OnTerrainChanged.Raise(game::TerrainType::mud, true);
    GameEvents::OnGemCollected.Raise({1.0f, 2.5f, -0.1f});
    GameEvents::OnThrowBarUpdate.Raise(0.1f);
    GameEvents::OnHazardGetHit.Raise();
    GameEvents::OnLevelGenerated.Raise(&config);
    GameEvents::OnLevelGenerated.Raise(nullptr);
    GameEvents::OnTutorialStageChanged.Raise(game::TutorialStage::keepHolding);
    GameEvents::OnLevelCompleted.Raise(3, 0);

    // Must stop the test on failure, because the loop below indexes the nine expected entries by
    // line number.
    ASSERT_EQ(lines.size(), 9u);
    // Enums appear by name, a vector as a nested array, a config as its object's name, a null
    // pointer as null and no arguments as an empty array. 0.1f must print as 0.1; simply widened
    // to double it would print as 0.10000000149011612.
    const std::pair<const char*, const char*> expected[] = {
        {"OnGateTriggered", R"(["adder",5])"},   {"OnTerrainChanged", R"(["mud",true])"},
        {"OnGemCollected", R"([[1.0,2.5,-0.1]])"}, {"OnThrowBarUpdate", R"([0.1])"},
        {"OnHazardGetHit", R"([])"},             {"OnLevelGenerated", R"(["Level 2"])"},
        {"OnLevelGenerated", R"([null])"},       {"OnTutorialStageChanged", R"(["keepHolding"])"},
        {"OnLevelCompleted", R"([3,0])"},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].event, expected[i].first);
        EXPECT_EQ(lines[i].args.dump(), expected[i].second) << lines[i].event;
    }
}

TEST_F(GameEventTrace, AnOuterRaiseIsReportedBeforeWhatItsHandlersRaise) {
    GameEvent<int> outer{"Outer"};
    GameEvent<> inner{"Inner"};
    struct H {
        GameEvent<>* inner;
        // Raised from inside the outer event's handler, so reporting a raise after its handlers
        // had run would put "Inner" first.
        void Handle(int) { inner->Raise(); }
    } h{&inner};
    outer.Add(&h, &H::Handle);
    outer.Raise(1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].event, "Outer");
    EXPECT_EQ(lines[1].event, "Inner");
}

TEST(GameEventNoTrace, RaisingWithoutASinkCallsHandlersOnly) {
    // Guards the premise: a sink left over from another test would make this one check the wrong
    // path.
    ASSERT_FALSE(engine::RunnerHooks::tracing());
    GameEvent<int> event{"OnTest"};
    int got = 0;
    struct H {
        int* got;
        void Handle(int v) { *got = v; }
    } h{&got};
    event.Add(&h, &H::Handle);
    event.Raise(4);
    EXPECT_EQ(got, 4);
}

}  // namespace

// Components subscribe with Listen; their subscriptions end with them.
namespace {

// A component that subscribes itself on creation. The event is held by pointer and must outlive
// the component, so the tests declare the event before the world.
struct Counter : engine::Component {
    explicit Counter(GameEvent<int>& e) : event(&e) {}  // OnCreate runs inside AddComponent
    GameEvent<int>* event;
    std::vector<int> seen;
    std::function<void()> also;  // extra work done inside Count
    void OnCreate() override { Listen(*event, &Counter::Count); }
    void Count(int v) {
        seen.push_back(v);
        if (also) also();
    }
};

Counter& AddCounter(engine::World& world, GameEvent<int>& event, const char* name) {
    engine::Object& o = world.CreateObject(name);
    return o.AddComponent<Counter>(event);
}

}  // namespace

// The inner scope ends the world while the event is still alive, so the event's list can be
// inspected afterwards.
TEST(GameEventListen, ASubscriptionEndsWhenItsComponentIsDestroyed) {
    GameEvent<int> event{"OnTest"};
    {
        engine::World world;
        Counter& kept = AddCounter(world, event, "kept");
        Counter& gone = AddCounter(world, event, "gone");
        ASSERT_EQ(event.size(), 2u);
        event.Raise(1);
        world.DestroyNow(gone.object());
        EXPECT_EQ(event.size(), 1u);
        event.Raise(2);
        EXPECT_EQ(kept.seen, (std::vector<int>{1, 2}));
    }
    // Tearing the world down releases the rest.
    EXPECT_TRUE(event.empty());
}

TEST(GameEventListen, AListenerDestroyedDuringARaiseIsNotCalledInThatRaise) {
    GameEvent<int> event{"OnTest"};
    engine::World world;
    Counter& first = AddCounter(world, event, "first");
    Counter& second = AddCounter(world, event, "second");
    // The handle can be asked whether the component still exists; the reference itself must not be
    // used once the object is destroyed.
    engine::Handle<Counter> secondHandle(&second);
    // Runs in the middle of the raise, before second's turn. A plain Remove at this point would
    // still let the handler run, but here the object is gone, so calling it would touch freed
    // memory.
    first.also = [&] { world.DestroyNow(second.object()); };
    event.Raise(7);
    EXPECT_EQ(first.seen, (std::vector<int>{7}));
    EXPECT_FALSE(secondHandle);  // destroyed before its turn: its handler never ran
    EXPECT_EQ(event.size(), 1u);
}

TEST(GameEventListen, ExplicitAddAndRemoveKeepTheirRulesBesideListen) {
    GameEvent<int> event{"OnTest"};
    engine::World world;
    Counter& c = AddCounter(world, event, "c");
    // A second, explicit entry for the same method: removing it takes the last equal entry,
    // and the component's own subscription still ends with it.
    event.Add(&c, &Counter::Count);
    event.Raise(1);
    EXPECT_EQ(c.seen, (std::vector<int>{1, 1}));
    event.Remove(&c, &Counter::Count);
    event.Raise(2);
    EXPECT_EQ(c.seen, (std::vector<int>{1, 1, 2}));
    // One entry is left, the component's own, and destroying the object has to clear it even after
    // the explicit removal.
    world.DestroyNow(c.object());
    EXPECT_TRUE(event.empty());
}

// The world's per-type index: lookups by type see exactly the live components of that type
// (or derived from it) in creation order, however the world changed since the type was first
// asked about.
#include "engine/runtime/FrameLoop.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// The tag names a component in the expected strings, so one string shows both which components
// were found and in what order.
struct Tagged : Component {
    explicit Tagged(std::string t) : tag(std::move(t)) {}
    std::string tag;
};
struct Shape : Tagged {
    using Tagged::Tagged;
};
struct Round : Shape {
    using Shape::Shape;
};
// An interface beside Component, as game code declares them.
struct Clickable {
    // Makes the interface polymorphic, which the cast from Clickable to Tagged in Tags needs: the
    // two are unrelated except through Button.
    virtual ~Clickable() = default;
};
struct Button : Tagged, Clickable {
    using Tagged::Tagged;
};

// Joins the tags in the order FindAll returns them, without sorting, so a wrong order fails as
// surely as a missing component.
template <class T> std::string Tags(const World& w, bool includeInactive = false) {
    std::string out;
    for (T* t : w.FindAll<T>(includeInactive)) out += dynamic_cast<Tagged&>(*t).tag;
    return out;
}

TEST(ComponentIndex, ListsFollowTheWorldInCreationOrderAfterTheFirstQuery) {
    World w;
    Object& a = w.CreateObject("a");
    a.AddComponent<Shape>("1");
    a.AddComponent<Button>("b");
    EXPECT_EQ(Tags<Shape>(w), "1") << "built from the components already there";

    Object& b = w.CreateObject("b");
    b.AddComponent<Round>("2");
    // Added to the older object after "2" was made on the newer one. It must still come last,
    // because order follows the creation of components, not of their objects.
    a.AddComponent<Shape>("3");
    EXPECT_EQ(Tags<Shape>(w), "123") << "derived types and later components, in creation order";
    EXPECT_EQ(Tags<Round>(w), "2");
    EXPECT_EQ(Tags<Clickable>(w), "b") << "an interface is a type like any other";
    EXPECT_EQ(Tags<Tagged>(w), "1b23");

    b.SetActive(false);
    EXPECT_EQ(Tags<Shape>(w), "13");
    EXPECT_EQ(Tags<Shape>(w, true), "123");
    EXPECT_EQ(dynamic_cast<Tagged*>(w.FindFirst<Round>(true))->tag, "2");
    EXPECT_EQ(w.FindFirst<Round>(), nullptr) << "only an inactive one";

    // GetComponent picks the first Shape on the object, "1". Until the frame ends it is still
    // listed, and "2" is absent only because its object is inactive.
    w.Destroy(*a.GetComponent<Shape>());  // deferred to the frame's end
    EXPECT_EQ(Tags<Shape>(w), "13");
    RunFrame(w, 1.0f / 60.0f);
    EXPECT_EQ(Tags<Shape>(w), "3");
    w.DestroyNow(b);
    EXPECT_EQ(Tags<Shape>(w, true), "3") << "gone at once, before the world frees it";
    Object& c = w.CreateObject("c");
    // Added while the destroyed entries may still await cleanup, so the new one must land behind
    // "3" whether or not the list has been compacted.
    c.AddComponent<Round>("4");
    EXPECT_EQ(Tags<Shape>(w, true), "34");
    RunFrame(w, 1.0f / 60.0f);
    EXPECT_EQ(Tags<Shape>(w, true), "34") << "compaction keeps the live ones in order";
    EXPECT_EQ(Tags<Tagged>(w, true), "b34");
}

TEST(ComponentIndex, WorldsKeepListsOfTheirOwn) {
    World one, two;
    one.CreateObject("a").AddComponent<Shape>("1");
    EXPECT_EQ(Tags<Shape>(one), "1");
    // Asking while this world is empty matters: the empty answer must not stick once a component
    // arrives, nor may it pick up the other world's.
    EXPECT_EQ(Tags<Shape>(two), "");
    two.CreateObject("b").AddComponent<Round>("2");
    EXPECT_EQ(Tags<Shape>(one), "1");
    EXPECT_EQ(Tags<Shape>(two), "2");
}

TEST(ComponentIndex, IsAAnswersForBasesInterfacesAndUnrelatedTypes) {
    World w;
    Object& o = w.CreateObject("o");
    // Held as plain Component references, so the answers must come from the runtime type and not
    // from the declared one.
    Component& round = o.AddComponent<Round>("r");
    Component& button = o.AddComponent<Button>("b");
    EXPECT_TRUE(IsA<Round>(round));
    EXPECT_TRUE(IsA<Shape>(round));
    EXPECT_TRUE(IsA<Component>(round));
    EXPECT_FALSE(IsA<Clickable>(round));
    EXPECT_FALSE(IsA<Shape>(button));
    EXPECT_TRUE(IsA<Clickable>(button));
    // Asked again, from the remembered answers.
    EXPECT_TRUE(IsA<Shape>(round));
    // A remembered "no" must hold as well as a remembered "yes", and must not be mixed up with the
    // answer for the other component's type.
    EXPECT_FALSE(IsA<Shape>(button));
}

}  // namespace

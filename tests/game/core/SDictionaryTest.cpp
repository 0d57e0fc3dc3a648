/*
 * Exercises a container that keeps its entries twice: in a public list of pairs, which may hold
 * bad ones, and in a map with one value per key. Loading goes from list to map and marks bad
 * pairs; storing goes from map to list and is held back while the error flag is set. The first
 * tests call these steps directly, the later ones go through the JSON field traits. Lookups read
 * the map, so a test that edits the list has to load before it looks.
 */
#include "game/core/GameEnums.h"
#include "game/core/SDictionary.h"

#include "engine/content/ContentLibrary.h"
#include "engine/platform/Log.h"
#include "engine/scene/World.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using game::SDictionary;
using game::TerrainType;

namespace {

using TerrainMap = SDictionary<TerrainType, float>;

std::vector<std::string> Codes(const TerrainMap& m) {
    std::vector<std::string> out;
    for (auto& p : m._list) out.push_back(p.errorCode);
    return out;
}

TEST(SDictionary, ARepeatingKeyIsMarkedTheFirstPairWinsAndStoreLeavesTheListUntilFixed) {
    TerrainMap m;
    m._list = {{TerrainType::ice, 0.5f}, {TerrainType::mud, 0.7f}, {TerrainType::ice, 0.9f}};
    m.LoadFromList();
    EXPECT_TRUE(m._error);
    EXPECT_EQ(m.size(), 2u);
    EXPECT_EQ(*m.Find(TerrainType::ice), 0.5f);
    EXPECT_EQ(*m.Find(TerrainType::mud), 0.7f);
    EXPECT_EQ(Codes(m), (std::vector<std::string>{"", "", "Repeating Key"}));

    m[TerrainType::normal] = 1.0f;  // a map change while in error does not reach the list
    m.StoreToList();
    ASSERT_EQ(m._list.size(), 3u);
    // The map also has three keys by now (ice, mud, normal), so the size alone would not show that
    // the store was held back. The old value 0.9 at index 2 does.
    EXPECT_EQ(m._list[2].value, 0.9f);
    EXPECT_EQ(m._list[2].errorCode, "Repeating Key");

    m._list.pop_back();
    // The reload has to judge the list afresh: ice and mud are in the map from the first load, yet
    // neither may count as repeating. The error flag has to drop too, or the next store would be
    // held back.
    m.LoadFromList();
    EXPECT_FALSE(m._error);
    EXPECT_EQ(Codes(m), (std::vector<std::string>{"", ""}));
    m[TerrainType::normal] = 1.0f;
    m.StoreToList();
    ASSERT_EQ(m._list.size(), 3u);
    EXPECT_EQ(m._list[2].key, TerrainType::normal);
    EXPECT_EQ(Codes(m), (std::vector<std::string>{"", "", ""}));
}

TEST(SDictionary, ANullKeyIsMarkedAndSkipped) {
    int a = 0, b = 0;
    SDictionary<int*, int> m;
    m._list = {{&a, 1}, {nullptr, 2}, {&b, 3}, {nullptr, 4}};
    // Both null pairs get the null code, so the second is not taken for a repeat of the first.
    // Loading goes on past a bad pair: &b is added although index 1 was skipped.
    m.LoadFromList();
    EXPECT_TRUE(m._error);
    EXPECT_EQ(m.size(), 2u);
    EXPECT_EQ(m._list[1].errorCode, "Null Key");
    EXPECT_EQ(m._list[3].errorCode, "Null Key");
    EXPECT_EQ(m._list.size(), 4u) << "a load never shortens the list";
}

TEST(SDictionary, StoreWritesTheMapInInsertionOrderAndALoadClearsOldCodes) {
    TerrainMap m;
    m.Add(TerrainType::mud, 0.7f);
    m.Add(TerrainType::ice, 0.5f);
    // Adding a key that is present returns false, while the index operator overwrites its value.
    // Neither moves the key, so mud is still first in the stored list, now with 0.6.
    EXPECT_FALSE(m.Add(TerrainType::mud, 0.1f));
    m[TerrainType::mud] = 0.6f;
    m.StoreToList();
    ASSERT_EQ(m._list.size(), 2u);
    EXPECT_EQ(m._list[0].key, TerrainType::mud);
    EXPECT_EQ(m._list[0].value, 0.6f);
    EXPECT_EQ(m._list[1].key, TerrainType::ice);

    m._list[0].errorCode = "stale";
    m.LoadFromList();
    EXPECT_EQ(Codes(m), (std::vector<std::string>{"", ""}));
    // Taking out the first key changes the position of ice, which stood second, and its lookup has
    // to keep working.
    EXPECT_TRUE(m.Remove(TerrainType::mud));
    EXPECT_FALSE(m.ContainsKey(TerrainType::mud));
    EXPECT_EQ(*m.Find(TerrainType::ice), 0.5f);
}

// A key whose hash throws on one value: stands in for an unexpected failure inside a load.
struct Touchy {
    int v = 0;
    bool operator==(const Touchy&) const = default;
};

}  // namespace

// A specialization of std::hash cannot be declared inside the unnamed namespace, so that namespace
// is closed before it and opened again after it. It also has to stand before the first use of a
// map keyed by Touchy.
template <> struct std::hash<Touchy> {
    std::size_t operator()(const Touchy& t) const {
        if (t.v == 13) throw std::runtime_error("cannot hash 13");
        return std::hash<int>()(t.v);
    }
};

namespace {

TEST(SDictionary, AnUnexpectedErrorIsLoggedAndEndsTheLoad) {
    std::vector<std::pair<engine::LogLevel, std::string>> logged;
    // The sink copies the text, since a string_view need not outlive the call. It refers to the
    // local vector, so the old sink goes back before the assertions, where a failed ASSERT would
    // leave the function early.
    auto old = engine::Log::SetSink([&](engine::LogLevel l, std::string_view t) { logged.emplace_back(l, std::string(t)); });
    SDictionary<Touchy, int> m;
    m._list = {{Touchy{1}, 1}, {Touchy{13}, 2}, {Touchy{3}, 3}};
    // Key 1 is added, key 13 throws while it is hashed, and key 3 is not reached. The exception
    // stays inside the load, which sets the error flag and logs the exception's own text.
    m.LoadFromList();
    engine::Log::SetSink(std::move(old));

    EXPECT_TRUE(m._error);
    EXPECT_TRUE(m.ContainsKey(Touchy{1}));
    EXPECT_EQ(m.size(), 1u) << "pairs after the failing one are not added";
    EXPECT_EQ(m._list.size(), 3u);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].first, engine::LogLevel::Error);
    EXPECT_EQ(logged[0].second, "cannot hash 13");
}

TEST(SDictionary, GridCellKeys) {
    SDictionary<engine::Vec3i, int> m;
    // Cells (1,0,0) and (0,0,1) hold the same numbers in another order and have to stay separate
    // keys. The fourth pair repeats the second, so value 2 is kept.
    m._list = {{{0, 0, 0}, 1}, {{1, 0, 0}, 2}, {{0, 0, 1}, 3}, {{1, 0, 0}, 4}};
    m.LoadFromList();
    EXPECT_EQ(m.size(), 3u);
    EXPECT_EQ(*m.Find({1, 0, 0}), 2);
    EXPECT_EQ(m._list[3].errorCode, "Repeating Key");
}

}  // namespace

namespace {

// Collects errors with their field path, as a content file's loader would report them.
class FakeContext : public engine::LoadContext {
public:
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<std::string> path;
    // Joins the path with dots: "[0]" and "key" give "[0].key: ". An empty path gives just ": ",
    // which is why an error about the whole list starts with a colon.
    std::string Where() const {
        std::string where;
        for (auto& p : path) where += (where.empty() ? "" : ".") + p;
        return where + ": ";
    }
    void Error(const std::string& message) override { errors.push_back(Where() + message); }
    void Warning(const std::string& message) override { warnings.push_back(Where() + message); }
    void PushField(std::string name) override { path.push_back(std::move(name)); }
    void PopField() override { path.pop_back(); }
    void ResolveLater(std::string, std::function<std::string(engine::Object*)>) override {}
    const engine::Object* FindTemplate(std::string_view) override { return nullptr; }
    const engine::Object* FindAsset(std::string_view) override { return nullptr; }
};

TEST(SDictionaryContent, LoadsAListOfKeyValuePairs) {
    FakeContext ctx;
    TerrainMap m;
    auto j = engine::Json::parse(R"([{"key": "ice", "value": 1.5}, {"key": "mud", "value": 0.5}])");
    ASSERT_TRUE(engine::FieldTraits<TerrainMap>::Load(m, j, ctx));
    EXPECT_TRUE(ctx.errors.empty());
    EXPECT_EQ(*m.Find(TerrainType::ice), 1.5f);
    EXPECT_EQ(*m.Find(TerrainType::mud), 0.5f);

    TerrainMap copy;
    engine::FieldTraits<TerrainMap>::Copy(copy, m, engine::RefRemap{});
    EXPECT_EQ(*copy.Find(TerrainType::mud), 0.5f);
    EXPECT_EQ(copy._list.size(), 2u);
}

TEST(SDictionaryContent, ACopyKeepsWhatTheMapHoldsNowAndAFaultyListAsItIs) {
    FakeContext ctx;
    TerrainMap m;
    ASSERT_TRUE(engine::FieldTraits<TerrainMap>::Load(
        m, engine::Json::parse(R"([{"key": "ice", "value": 1.5}, {"key": "mud", "value": 0.5}])"), ctx));
    m[TerrainType::normal] = 1.0f;  // added at run time, not in the list
    // The map now holds mud and normal while the source list still holds ice and mud. Both have
    // two entries, so the checks below look at keys and not just at sizes.
    m.Remove(TerrainType::ice);
    TerrainMap copy;
    engine::FieldTraits<TerrainMap>::Copy(copy, m, engine::RefRemap{});
    EXPECT_FALSE(copy.ContainsKey(TerrainType::ice));
    EXPECT_EQ(copy.size(), 2u);
    EXPECT_EQ(*copy.Find(TerrainType::normal), 1.0f);
    ASSERT_EQ(copy._list.size(), 2u);
    EXPECT_EQ(copy._list[1].key, TerrainType::normal) << "in insertion order";
    EXPECT_EQ(m._list.size(), 2u) << "the source is not changed by being copied";

    // A list in error is copied as it stands, its faulty pairs included, as a store keeps it.
    TerrainMap faulty;
    ASSERT_TRUE(engine::FieldTraits<TerrainMap>::Load(
        faulty, engine::Json::parse(R"([{"key": "ice", "value": 1}, {"key": "ice", "value": 2}])"), ctx));
    TerrainMap faultyCopy;
    engine::FieldTraits<TerrainMap>::Copy(faultyCopy, faulty, engine::RefRemap{});
    EXPECT_EQ(Codes(faultyCopy), (std::vector<std::string>{"", "Repeating Key"}));
    EXPECT_EQ(*faultyCopy.Find(TerrainType::ice), 1.0f);
}

TEST(SDictionaryContent, ARepeatedKeyIsAWarningAndTheFirstPairPlays) {
    FakeContext ctx;
    TerrainMap m;
    auto j = engine::Json::parse(
        R"([{"key": "ice", "value": 1}, {"key": "mud", "value": 3}, {"key": "ice", "value": 2}, {"key": "mud", "value": 4}])");
    EXPECT_TRUE(engine::FieldTraits<TerrainMap>::Load(m, j, ctx));
    EXPECT_TRUE(ctx.errors.empty());
    EXPECT_EQ(ctx.warnings, (std::vector<std::string>{
                                "[2]: Repeating Key (an earlier pair has the same key; the first one is used)",
                                "[3]: Repeating Key (an earlier pair has the same key; the first one is used)",
                            }));
    EXPECT_EQ(*m.Find(TerrainType::ice), 1.0f);
    EXPECT_EQ(*m.Find(TerrainType::mud), 3.0f);
    EXPECT_EQ(m._list.size(), 4u) << "the list keeps the faulty pairs for the designer to see";
}

TEST(SDictionaryContent, BadPairsAreReportedWhereTheyAre) {
    struct Case {
        const char* json;
        const char* error;
    };
    // The second case also shows that a pair may leave out its value: index 0 has none, yet the
    // one error is about the extra field at index 1.
    const Case cases[] = {
        {R"([{"key": "lava", "value": 1}])", "[0].key: expected one of ice, mud, normal, got \"lava\""},
        {R"([{"key": "ice"}, {"key": "mud", "value": 1, "colour": 2}])", "[1].colour: unknown field"},
        {R"({"ice": 1})", ": expected a list, got an object"},
    };
    for (const Case& c : cases) {
        FakeContext ctx;
        TerrainMap m;
        EXPECT_FALSE(engine::FieldTraits<TerrainMap>::Load(m, engine::Json::parse(c.json), ctx)) << c.json;
        ASSERT_EQ(ctx.errors.size(), 1u) << c.json;
        EXPECT_EQ(ctx.errors[0], c.error);
    }
}

}  // namespace

namespace {

// A map whose values name objects of the file: they are filled in after the pairs load.
struct TargetsHolder : engine::Component {
    SDictionary<TerrainType, engine::ObjectHandle> targets;
    static void Describe(engine::TypeBuilder<TargetsHolder>& t) { t.Field("targets", &TargetsHolder::targets); }
};

TEST(SDictionaryContent, ObjectValuesReachTheMapAndFollowACopyIntoItsOwnTree) {
    engine::TypeRegistry::Global().Register<TargetsHolder>("SDictionaryTargetsHolder");
    testsupport::TempDir dir;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the library reads it.
    std::ofstream(dir / "holder.json") << R"({"name": "Holder", "components": [{"type": "SDictionaryTargetsHolder",
        "targets": [{"key": "ice", "value": "Slide"}, {"key": "mud", "value": "Stick"}]}],
        "children": [{"name": "Slide"}, {"name": "Stick"}]})";
    engine::ContentLibrary library(dir.path());
    const engine::Object* source = library.Template("holder");
    ASSERT_NE(source, nullptr) << (library.errors().empty() ? "" : library.errors()[0]);
    const auto& authored = source->GetComponent<TargetsHolder>()->targets;
    ASSERT_NE(authored.Find(TerrainType::ice), nullptr);
    EXPECT_EQ(authored.Find(TerrainType::ice)->Get(), source->FindChild("Slide"));

    engine::World world;
    engine::Object& copy = world.Instantiate(*source);
    // The copy's handle for mud has to lead to the copy's own child. One still leading to the
    // template's Stick would find an object of the same name in the wrong tree.
    auto& targets = copy.GetComponent<TargetsHolder>()->targets;
    ASSERT_NE(targets.Find(TerrainType::mud), nullptr);
    EXPECT_EQ(targets.Find(TerrainType::mud)->Get(), copy.FindChild("Stick")) << "remapped into the copy";
    world.Clear();
}

}  // namespace

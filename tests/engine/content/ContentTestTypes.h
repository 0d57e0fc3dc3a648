// Small component types for the content tests: one field of every supported kind, a
// fieldless tag and an asset type, registered once in the global registry.
#pragma once

#include "engine/content/TypeRegistry.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace contenttest {

enum class Kind { small, large };

}  // namespace contenttest

// Pairs each value with its text in content. The macro is used at global scope, hence the closed
// and reopened namespace and the fully qualified names.
FF_ENUM_NAMES(contenttest::Kind, {contenttest::Kind::small, "small"}, {contenttest::Kind::large, "large"});

namespace contenttest {

using namespace engine;

// Totals over all Probes in all worlds. Being inline, each is one variable for the whole program,
// and whoever counts with them has to reset them first.
inline int gCreates = 0;
inline int gDestroys = 0;

struct Settings : Component {
    float gravity = 0;
    static void Describe(TypeBuilder<Settings>& t) { t.Field("gravity", &Settings::gravity); }
};

// Declares no Describe of its own, yet is registered below like the others.
struct Tag : Component {};

struct Probe : Component {
    float speed = 0;
    int count = 0;
    bool flag = false;
    std::string label;
    Kind kind = Kind::small;
    Vec3 offset{0.0f};
    Color tint;
    std::vector<Vec3> points;
    std::map<std::string, float> weights;
    ObjectHandle target;
    Handle<Probe> peer;
    std::vector<ObjectHandle> list;
    TemplateRef spawn;
    LazyTemplateRef later;
    AssetRef<Settings> settings;

    // Baked by OnEdited: copied with templates, never authored.
    std::shared_ptr<const std::string> bakedLabel;
    // Not fields: what the hooks saw.
    int edited = 0;
    bool targetSetWhenEdited = false;
    bool createdWhenEdited = false;
    bool created = false;

    // Only members listed here are loaded and carried into copies. The hook records further up are
    // left out on purpose, so each copy starts with its own zeros.
    static void Describe(TypeBuilder<Probe>& t) {
        t.Field("speed", &Probe::speed).Field("count", &Probe::count).Field("flag", &Probe::flag);
        t.Field("label", &Probe::label).Field("kind", &Probe::kind).Field("offset", &Probe::offset);
        t.Field("tint", &Probe::tint).Field("points", &Probe::points).Field("weights", &Probe::weights);
        t.Field("target", &Probe::target).Field("peer", &Probe::peer).Field("list", &Probe::list);
        t.Field("spawn", &Probe::spawn).Field("later", &Probe::later).Field("settings", &Probe::settings);
        t.Baked(&Probe::bakedLabel);
    }
    // Makes a new string on each run instead of changing the old one, since copies of a template
    // may share it. The records at the end tell a test what was already in place at this moment.
    void OnEdited() override {
        ++edited;
        bakedLabel = std::make_shared<const std::string>(label);
        targetSetWhenEdited = static_cast<bool>(target);
        createdWhenEdited = created;
    }
    void OnCreate() override {
        created = true;
        ++gCreates;
    }
    void OnDestroy() override { ++gDestroys; }
};

// May be called any number of times, because an identical registration is ignored. The names are
// those that content files use for the types.
inline void RegisterTestTypes() {
    auto& r = TypeRegistry::Global();
    r.Register<Probe>("Probe");
    r.Register<Tag>("Tag");
    r.Register<Settings>("Settings");
}

// Built from the source directory given at compile time, so it does not depend on where the tests
// are started.
inline std::filesystem::path Fixtures(const std::string& dir) {
    return std::filesystem::path(FF_SOURCE_DIR) / "tests/engine/content/fixtures" / dir;
}

// Puts each message on an indented line of its own, beginning with a line break so that it follows
// the test's failure text. No errors give an empty string.
inline std::string Lines(const std::vector<std::string>& errors) {
    std::string s;
    for (auto& e : errors) s += "\n  " + e;
    return s;
}

}  // namespace contenttest

// Fuzz target: the content loader on one file, with every type the game registers and
// the shipped content directory behind it (templates and assets the file names are the real
// ones). The file is built into a world that runs no hooks, as `validate` builds scenes.
// Properties: no crash, no unbounded allocation, a file loads exactly when it has no problem
// (warnings allowed), each problem is one clipped line without raw control bytes, and a file
// with problems leaves nothing behind in the world.
#include "app/common/Registration.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/TypeRegistry.h"
#include "engine/scene/World.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Templates and assets come from the shipped content; problems are counted and dropped.
struct LibraryHost final : engine::ContentLoader::Host {
    explicit LibraryHost(engine::ContentLibrary& l) : library(l) {}
    const engine::Object* LoadTemplate(std::string_view name, std::string_view kind, std::string& problem) override {
        const engine::Object* root = kind == "asset" ? library.Asset(name) : library.Template(name);
        if (!root) problem = library.errors().empty() ? "not found" : library.errors().back();
        library.ClearErrors();
        return root;
    }
    void Report(std::string line) override {
        ++problems;
        fuzz::Require(line.size() <= 4 * engine::ContentLimits::kMaxMessage + 64, "a problem is reported clipped");
        for (char c : line) fuzz::Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, "no raw control byte");
    }
    void Warn(std::string) override {}
    engine::ContentLibrary& library;
    std::size_t problems = 0;
};

struct Fixture {
    Fixture() : library(FF_SOURCE_DIR "/content", registry), host(library) {
        fuzz::SilenceLog();
        app::RegisterAllTypes(registry);
        world.SetInert(true);
    }
    engine::TypeRegistry registry;
    engine::ContentLibrary library;
    LibraryHost host;
    engine::World world;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static Fixture* fixture = new Fixture();  // kept for the whole run: templates load once
    fixture->host.problems = 0;
    engine::ContentLoader loader(fixture->host, fixture->registry, fixture->world, "fuzz.json");
    engine::Object* root = loader.LoadText(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzz::Require((root != nullptr) == (fixture->host.problems == 0), "a file loads exactly when it has no problem");
    if (!root) {
        fixture->world.FlushDestroys();
        fuzz::Require(fixture->world.objectCount() == 0, "a file with problems leaves no object behind");
    }
    fixture->world.Clear();
    return 0;
}

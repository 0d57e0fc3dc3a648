// Template copying and content loading at the scale of a level: a template of 2,000 objects
// with 4,000 components (two per object, each with references inside the template).
#include "engine/content/ContentLibrary.h"
#include "engine/content/TypeRegistry.h"
#include "engine/scene/World.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace engine;

struct BenchBody : Component {
    Vec3 velocity{0.0f};
    float mass = 1;
    std::string tag;
    ObjectHandle target;
    static void Describe(TypeBuilder<BenchBody>& t) {
        t.Field("velocity", &BenchBody::velocity).Field("mass", &BenchBody::mass);
        t.Field("tag", &BenchBody::tag).Field("target", &BenchBody::target);
    }
};

struct BenchLink : Component {
    Handle<BenchBody> body;
    std::vector<float> values;
    static void Describe(TypeBuilder<BenchLink>& t) {
        t.Field("body", &BenchLink::body).Field("values", &BenchLink::values);
    }
};

constexpr int kObjects = 2000;
constexpr int kFanOut = 8;

// Object i has children kFanOut*i+1 .. kFanOut*i+kFanOut (a shallow tree, as levels are).
void WriteObject(std::string& out, int i) {
    out += "{\"name\": \"n" + std::to_string(i) + "\", \"position\": [" + std::to_string(i % 7) + ", 0, " +
           std::to_string(i) + "], \"components\": [";
    out += "{\"type\": \"BenchBody\", \"velocity\": [1, 2, 3], \"mass\": 2.5, \"tag\": \"body\", \"target\": \"" +
           std::string(i == 0 ? "." : "..") + "\"},";
    out += "{\"type\": \"BenchLink\", \"body\": \".\", \"values\": [1, 2, 3, 4]}]";
    bool first = true;
    for (int c = kFanOut * i + 1; c <= kFanOut * i + kFanOut && c < kObjects; ++c) {
        out += first ? ", \"children\": [" : ", ";
        first = false;
        WriteObject(out, c);
    }
    if (!first) out += "]";
    out += "}";
}

// A content directory holding templates/big.json, written once per run.
const std::filesystem::path& ContentDir() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "flexfling-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        std::filesystem::path d = pattern;
        std::filesystem::create_directories(d / "templates");
        std::string json;
        WriteObject(json, 0);
        std::ofstream(d / "templates/big.json") << json;
        TypeRegistry::Global().Register<BenchBody>("BenchBody");
        TypeRegistry::Global().Register<BenchLink>("BenchLink");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
        return d;
    }();
    return dir;
}

const Object& BigTemplate(ContentLibrary& lib, benchmark::State& state) {
    const Object* t = lib.Template("templates/big");
    if (!t) {
        state.SkipWithError(lib.errors().empty() ? "template failed" : lib.errors().front().c_str());
        static World empty;
        return empty.CreateObject("none");
    }
    return *t;
}

// World::Instantiate alone: the copy, its components, fields and remapped references, and
// the awakening of the batch.
void BM_TemplateCopy(benchmark::State& state) {
    ContentLibrary lib(ContentDir());
    const Object& big = BigTemplate(lib, state);
    World world;
    for (auto _ : state) {
        Object& copy = world.Instantiate(big);
        benchmark::DoNotOptimize(&copy);
        state.PauseTiming();
        world.RunStarts();
        world.DestroyNow(copy);
        world.FlushDestroys();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(kObjects);
    state.counters["components"] = static_cast<double>(2 * kObjects);
}
BENCHMARK(BM_TemplateCopy)->Unit(benchmark::kMicrosecond);

// Destroying such a copy after it has lived a frame: the other half of rebuilding a level.
void BM_TemplateCopyDestroy(benchmark::State& state) {
    ContentLibrary lib(ContentDir());
    const Object& big = BigTemplate(lib, state);
    World world;
    for (auto _ : state) {
        state.PauseTiming();
        Object& copy = world.Instantiate(big);
        world.RunStarts();
        state.ResumeTiming();
        world.DestroyNow(copy);
        world.FlushDestroys();
    }
}
BENCHMARK(BM_TemplateCopyDestroy)->Unit(benchmark::kMicrosecond);

// A collapse's clean-up: N siblings under one parent, destroyed at the same frame end (the
// cost per sibling should not grow with N).
void BM_DestroySiblings(benchmark::State& state) {
    World world;
    Object& parent = world.CreateObject("segment");
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < n; ++i) world.Destroy(world.CreateObject("fragment", &parent));
        state.ResumeTiming();
        world.FlushDestroys();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_DestroySiblings)->Arg(1000)->Arg(8000)->Complexity()->Unit(benchmark::kMicrosecond);

// Reading, parsing and building the same template from its JSON file (done once per
// template per run; validation does it for every file).
void BM_TemplateLoadFromFile(benchmark::State& state) {
    const auto& dir = ContentDir();
    for (auto _ : state) {
        state.PauseTiming();
        auto lib = std::make_unique<ContentLibrary>(dir);
        state.ResumeTiming();
        benchmark::DoNotOptimize(lib->Template("templates/big"));
        state.PauseTiming();
        if (!lib->errors().empty()) state.SkipWithError(lib->errors().front().c_str());
        lib.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TemplateLoadFromFile)->Unit(benchmark::kMillisecond);

}  // namespace

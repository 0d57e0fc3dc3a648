#include "engine/content/ContentLibrary.h"

#include "engine/content/ContentLoader.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Template files that may name templates that name templates... this many deep.
constexpr std::size_t kMaxNesting = 16;
constexpr std::size_t kMaxNameLength = 240;

std::string QuotedName(std::string_view s) {
    std::string q(s.substr(0, kMaxNameLength));
    return "\"" + q + (s.size() > kMaxNameLength ? "...\"" : "\"");
}

// Why `name` is not a content name, or empty if it is one. Names are '/'-separated paths
// below the content directory, so nothing that could step outside it (or mean something
// else on another system) is accepted.
std::string BadContentName(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name.size() > kMaxNameLength) return "the name is longer than " + std::to_string(kMaxNameLength) + " characters";
    if (name.front() == '/') return "names are relative to the content directory (no leading \"/\")";
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) return "control characters are not allowed";
        if (c == '\\' || c == ':') return std::string("\"") + c + "\" is not allowed (separate folders with \"/\")";
    }
    std::string_view rest = name;
    while (true) {
        std::size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        if (part.empty()) return "empty folder name";
        if (part == "..") return "\"..\" is not allowed (names stay inside the content directory)";
        if (part == ".") return "\".\" is not allowed";
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    if (name.size() >= 5 && name.substr(name.size() - 5) == ".json") return "write names without \".json\"";
    return {};
}

}  // namespace

struct ContentLibrary::Impl final : ContentLoader::Host {
    explicit Impl(ContentLibrary& o) : owner(o) {}

    ContentLibrary& owner;
    std::unordered_map<std::string, ObjectHandle> loaded;  // name -> root in the library world
    std::set<std::string> failed;                          // failed during the current call
    std::vector<std::string> loading;                      // files being built, outermost first
    int calls = 0;                                         // public calls in progress
    // Scenes as built on their first load, in the library world: every load copies one.
    std::unordered_map<std::string, ObjectHandle> scenes;

    void Report(std::string line) override { owner.errors_.push_back(std::move(line)); }
    void Warn(std::string line) override { owner.warnings_.push_back(std::move(line)); }

    // The file of `name`, or an empty path and `problem`.
    fs::path FileOf(std::string_view name, std::string_view kind, std::string& problem) const {
        if (std::string why = BadContentName(name); !why.empty()) {
            problem = "invalid " + std::string(kind) + " name " + QuotedName(name) + ": " + why;
            return {};
        }
        fs::path file = owner.dir_ / (std::string(name) + ".json");
        std::error_code ec;
        if (!fs::exists(file, ec)) {
            problem = std::string(kind) + " " + QuotedName(name) + " not found (no file " + std::string(name) + ".json)";
            return {};
        }
        // A link may still lead outside the directory.
        fs::path base = fs::weakly_canonical(owner.dir_, ec);
        std::error_code ec2;
        fs::path real = fs::weakly_canonical(file, ec2);
        if (ec || ec2) {
            problem = std::string(kind) + " " + QuotedName(name) + ": cannot resolve the file's path";
            return {};
        }
        fs::path rel = real.lexically_relative(base);
        if (rel.empty() || *rel.begin() == "..") {
            problem = std::string(kind) + " " + QuotedName(name) + ": the file lies outside the content directory";
            return {};
        }
        return file;
    }

    Object* Build(World& world, const std::string& name, const fs::path& file) {
        loading.push_back(name);
        ContentLoader loader(*this, owner.registry_, world, name + ".json");
        Object* root = loader.LoadFile(file);
        loading.pop_back();
        return root;
    }

    const Object* LoadTemplate(std::string_view name, std::string_view kind, std::string& problem) override {
        const std::string key(name);
        if (auto it = loaded.find(key); it != loaded.end()) {
            if (Object* o = it->second.Get()) return o;
            loaded.erase(it);
        }
        const std::string what = std::string(kind) + " " + QuotedName(name);
        if (failed.count(key)) {
            problem = what + " has errors (see " + key + ".json)";
            return nullptr;
        }
        if (auto it = std::find(loading.begin(), loading.end(), key); it != loading.end()) {
            problem = "template cycle: ";
            for (; it != loading.end(); ++it) problem += *it + " -> ";
            problem += key;
            return nullptr;
        }
        if (loading.size() >= kMaxNesting) {
            problem = what + ": templates nested more than " + std::to_string(kMaxNesting) + " files deep";
            return nullptr;
        }
        fs::path file = FileOf(name, kind, problem);
        if (file.empty()) return nullptr;
        Object* root = Build(*owner.library_, key, file);
        if (!root) {
            failed.insert(key);
            problem = what + " has errors (see " + key + ".json)";
            return nullptr;
        }
        loaded[key] = ObjectHandle(root);
        return root;
    }

    std::function<const Object*()> LaterTemplate(std::string_view name, std::string& problem) override {
        if (auto it = loaded.find(std::string(name)); it != loaded.end() && it->second) {
            return [h = it->second] { return h.Get(); };
        }
        if (FileOf(name, "template", problem).empty()) return nullptr;
        // Called from the game's frames, long after the load that named it: its problems go
        // to the log as well as to errors().
        return [&library = owner, key = std::string(name)]() -> const Object* {
            const std::size_t before = library.errors_.size();
            const Object* root = library.Template(key);
            for (std::size_t i = before; i < library.errors_.size(); ++i) Log::Error(library.errors_[i]);
            return root;
        };
    }
};

namespace {
// Marks one public call. Failures are remembered only while it lasts (so a broken template
// named a hundred times is read and reported once), and the library's dead objects are
// freed when the outermost call ends.
struct Call {
    explicit Call(int& calls, std::set<std::string>& failed, World& library)
        : calls_(calls), failed_(failed), library_(library) { ++calls_; }
    ~Call() {
        if (--calls_ > 0) return;
        failed_.clear();
        library_.FlushDestroys();
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    int& calls_;
    std::set<std::string>& failed_;
    World& library_;
};
}  // namespace

ContentLibrary::ContentLibrary(std::filesystem::path contentDir, TypeRegistry& registry)
    : dir_(std::move(contentDir)), registry_(registry), library_(std::make_unique<World>()) {
    library_->SetInert(true);
    impl_ = std::make_unique<Impl>(*this);
}

ContentLibrary::~ContentLibrary() = default;

const Object* ContentLibrary::Load(std::string_view name, std::string_view kind) {
    Call call(impl_->calls, impl_->failed, *library_);
    std::size_t before = errors_.size();
    std::string problem;
    const Object* root = impl_->LoadTemplate(name, kind, problem);
    // A file with problems has listed them already; otherwise say why there is nothing.
    if (!root && errors_.size() == before) errors_.push_back(problem);
    return root;
}

const Object* ContentLibrary::Template(std::string_view name) { return Load(name, "template"); }

const Object* ContentLibrary::Asset(std::string_view name) { return Load(name, "asset"); }

namespace {
// What a load of the file runs on each component it builds, in creation order: the copy of
// a built scene is the same as a build, its fields and then this.
void EditedAgain(const Object& o) {
    for (const auto& c : o.components()) c->OnEdited();
    for (const Object* child : o.children()) EditedAgain(*child);
}
}  // namespace

bool ContentLibrary::LoadScene(World& world, std::string_view name) {
    Call call(impl_->calls, impl_->failed, *library_);
    std::string problem;
    const std::string key(name);
    const Object* built = nullptr;
    if (auto it = impl_->scenes.find(key); it != impl_->scenes.end()) built = it->second.Get();
    if (!built) {
        // The first load builds the scene into the library world (it runs no hooks there),
        // where it stays: content does not change while the game runs.
        fs::path file = impl_->FileOf(name, "scene", problem);
        if (file.empty()) {
            errors_.push_back(problem);
            return false;
        }
        Json doc;
        if (!ContentLoader(*impl_, registry_, *library_, key + ".json").ReadDocument(file, doc)) return false;
        impl_->loading.push_back(key);
        Object* root = ContentLoader(*impl_, registry_, *library_, key + ".json").LoadDocument(doc);
        impl_->loading.pop_back();
        if (!root) return false;
        impl_->scenes[key] = ObjectHandle(root);
        built = root;
    }
    world.BeginLoad();
    Object& copy = world.Instantiate(*built);
    EditedAgain(copy);
    world.EndLoad();
    return true;
}

void ContentLibrary::InstallSceneLoader(World& world) {
    world.SetSceneLoader([this](World& w, const std::string& scene) {
        std::size_t before = errors_.size(), warnedBefore = warnings_.size();
        bool ok = LoadScene(w, "scenes/" + scene);
        for (std::size_t i = warnedBefore; i < warnings_.size(); ++i) Log::Warn(warnings_[i]);
        for (std::size_t i = before; i < errors_.size(); ++i) Log::Error(errors_[i]);
        return ok;
    });
}

bool ContentLibrary::ValidateAll() {
    Call call(impl_->calls, impl_->failed, *library_);
    std::size_t before = errors_.size();
    std::error_code ec;
    if (!fs::is_directory(dir_, ec)) {
        errors_.push_back("content directory " + dir_.string() + " not found");
        return false;
    }
    std::vector<std::string> names;
    fs::recursive_directory_iterator it(dir_, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (it->path().extension() != ".json" || !it->is_regular_file(fec)) continue;
        std::string rel = it->path().lexically_relative(dir_).generic_string();
        names.push_back(rel.substr(0, rel.size() - 5));
    }
    if (ec) errors_.push_back("content directory " + dir_.string() + ": " + ec.message());
    std::sort(names.begin(), names.end());
    // Scenes are built into a world of their own that runs no hooks; everything else is a
    // template or asset and joins the library (where later scenes find it loaded).
    World scratch;
    scratch.SetInert(true);
    for (const std::string& name : names) {
        if (name.rfind("scenes/", 0) == 0) {
            LoadScene(scratch, name);
            scratch.Clear();
        } else if (!impl_->failed.count(name)) {
            Template(name);
        }
    }
    return errors_.size() == before;
}

}  // namespace engine

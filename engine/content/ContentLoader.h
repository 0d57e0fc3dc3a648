// Building one content file into a world.
//
// Model: a ContentLoader reads one JSON file (size and nesting capped, see ContentLimits),
// builds its object tree into a world inside a load batch of its own (nested in the caller's
// batch if one is open, so nothing wakes before the caller closes it), loads every component's
// fields through the type registry, resolves object references once the whole tree exists,
// then runs OnEdited once on every component whose fields it loaded or copied. Template
// instances in the file are copied from roots the host supplies (World::Instantiate), then
// overridden; their components run OnEdited again here, at the copy's place and with its
// overrides, so what they bake (a spline's table, a deck's mesh) fits the copy.
// Every problem goes to the host as one line "file: object/path: field: what is wrong"; the
// loader keeps going to collect them all, but a file with any problem leaves nothing behind
// (its tree is destroyed before the batch ends) and the load returns null.
// One loader builds one file once; nested template files get loaders of their own.
//
// Not here: names, caching and the content directory (ContentLibrary), value formats
// (TypeRegistry.h). The format itself is described in docs/content-format.md.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/World.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Caps that keep hostile or broken files from exhausting memory, stack or time.
struct ContentLimits {
    static constexpr std::size_t kMaxFileBytes = 16u << 20;      // 16 MiB
    static constexpr int kMaxJsonDepth = 128;                    // nested lists / objects
    static constexpr std::size_t kMaxObjects = 50000;            // per file, template copies included
    static constexpr std::size_t kMaxComponents = 100000;        // per file, template copies included
    static constexpr std::size_t kMaxMessage = 300;              // characters of one message, escaped
};

class ContentLoader final : public LoadContext {
public:
    // What the loader needs from its owner: templates by name and a place for problems.
    class Host {
    public:
        virtual ~Host() = default;
        // The root of template (or asset, per `kind`) `name`, loading it on first use. On
        // failure returns null and sets `problem` to what is wrong (without a location).
        virtual const Object* LoadTemplate(std::string_view name, std::string_view kind, std::string& problem) = 0;
        // A loader of template `name` for later (LoadContext::FindTemplateLater); null and
        // `problem` if the name is no content file. This default loads it now.
        virtual std::function<const Object*()> LaterTemplate(std::string_view name, std::string& problem) {
            const Object* t = LoadTemplate(name, "template", problem);
            if (!t) return nullptr;
            return [h = ObjectHandle(t)] { return h.Get(); };
        }
        // One finished problem line.
        virtual void Report(std::string line) = 0;
        // One finished warning line (the load goes on).
        virtual void Warn(std::string line) = 0;
    };

    // `file` names the file in messages ("levels/level_01.json", relative to the content
    // directory). Objects are built into `world`.
    ContentLoader(Host& host, const TypeRegistry& registry, World& world, std::string file);

    // Reads `path` and builds it. Returns the root object, or null if the file had any
    // problem (nothing of it is left in the world).
    Object* LoadFile(const std::filesystem::path& path);
    // The same from text already in memory.
    Object* LoadText(std::string_view text);
    // The two halves of LoadFile: reading and parsing the file (false after reporting why it
    // cannot be read or parsed), and building a parsed document, which is left as it was, so
    // one document can be built again (a scene on every reload).
    bool ReadDocument(const std::filesystem::path& path, Json& out);
    Object* LoadDocument(const Json& doc);

    std::size_t errorCount() const { return errors_; }

    // ---- LoadContext ----
    void Error(const std::string& message) override;
    void Warning(const std::string& message) override;
    void PushField(std::string name) override { fields_.push_back(std::move(name)); }
    void PopField() override { fields_.pop_back(); }
    void ResolveLater(std::string path, std::function<std::string(Object*)> assign) override;
    void AfterReferences(std::function<void()> fn) override { afterReferences_.push_back(std::move(fn)); }
    const Object* FindTemplate(std::string_view name) override;
    const Object* FindAsset(std::string_view name) override;
    std::function<const Object*()> FindTemplateLater(std::string_view name) override;

private:
    struct Pending {
        ObjectHandle from;     // the object holding the component
        std::string path;      // as written
        std::string location;  // "file: object/path: field" at the time it was read
        std::function<std::string(Object*)> assign;
    };

    bool Parse(std::string_view text, Json& out);
    Object* BuildObject(const Json& j, Object* parent, const std::string& placeholder);
    void LoadPose(Object& object, const Json& j);
    void LoadComponents(Object& object, const Json& list);
    void ApplySet(Object& copy, const Json& set, std::string_view templateName);
    void ResolveAll();
    std::string Location() const;
    void FileError(const std::string& message);

    Host& host_;
    const TypeRegistry& registry_;
    World& world_;
    std::string file_;
    Object* root_ = nullptr;
    Object* current_ = nullptr;  // holder of the fields being loaded (for ResolveLater)
    std::string path_;           // object path from the file's root, for messages
    std::vector<std::string> fields_;
    std::vector<Pending> pending_;
    std::vector<std::function<void()>> afterReferences_;
    std::vector<Handle<Component>> edited_;
    // Adds every component of a template copy (parents first) to `edited_`.
    void EditedCopy(const Object& copy);
    std::size_t errors_ = 0;
    std::size_t warnings_ = 0;
    std::size_t objects_ = 0;
    std::size_t components_ = 0;
    bool tooManyObjects_ = false;
    bool used_ = false;
};

}  // namespace engine

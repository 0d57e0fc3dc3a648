// Loading content files: templates, assets and scenes from a content directory.
//
// Model: names are paths below the content directory without ".json"
// ("templates/player", "levels/level_01", "scenes/level", "design"). Templates and assets are
// loaded on first use into the library's own inert world (their components never run) and
// are copied into a live world with World::Instantiate. An asset is a file whose root object
// carries the asset's component (the design asset: a GameDesignAsset on the root of
// "design"). A scene is built into the library world on its first load, like a template,
// and every load (a reload too) copies it into the live world and runs each copied
// component's OnEdited, as a build from the file would: content does not change while the
// game runs, and a copy costs a fraction of reading the file's objects again. Templates named through a
// LazyTemplateRef (the design's levels) are read when first used.
// Every problem is collected as "file: object/path: field: what is wrong" (file relative to
// the content directory) and the load that found it fails without leaving half-built objects.
// Warnings (faults a field's loader works around, such as a repeated key in a map) are
// collected in the same form apart, and the file loads.
// The file format is described in docs/content-format.md.
//
// Not here: writing content back, hot reload.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/World.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ContentLibrary {
public:
    explicit ContentLibrary(std::filesystem::path contentDir, TypeRegistry& registry = TypeRegistry::Global());
    ~ContentLibrary();
    ContentLibrary(const ContentLibrary&) = delete;
    ContentLibrary& operator=(const ContentLibrary&) = delete;

    const std::filesystem::path& directory() const { return dir_; }
    // Root of a template or asset; null (and errors recorded) if it is missing or invalid.
    // A valid file is read once and kept; a failed one is tried again on the next call.
    const Object* Template(std::string_view name);
    const Object* Asset(std::string_view name);
    template <class T> T* AssetComponent(std::string_view name) {
        const Object* o = Template(name);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // Builds the scene file `name` into `world` (inside one load batch). On any error nothing
    // of the scene is left in the world and false is returned.
    bool LoadScene(World& world, std::string_view name);
    // Installs this library as the world's scene loader (World::LoadScene / LoadSceneNow).
    // The world names scenes without their folder: World::LoadScene("level") builds the
    // file "scenes/level". Problems and warnings are also written to the log. The library must outlive
    // the world (copies may hold handles to assets in the library).
    void InstallSceneLoader(World& world);
    // Loads every .json file below the directory (files below scenes/ into a scratch world
    // that runs no hooks, all others as templates into the library) and returns whether all
    // loaded; errors() lists every problem found, warnings() every fault worked around.
    bool ValidateAll();

    const std::vector<std::string>& errors() const { return errors_; }
    // Faults a load worked around (the files loaded), in the same form.
    const std::vector<std::string>& warnings() const { return warnings_; }
    // Forgets the errors and warnings collected so far.
    void ClearErrors() {
        errors_.clear();
        warnings_.clear();
    }
    World& library() { return *library_; }

private:
    struct Impl;
    const Object* Load(std::string_view name, std::string_view kind);
    std::filesystem::path dir_;
    TypeRegistry& registry_;
    std::unique_ptr<World> library_;
    std::unique_ptr<Impl> impl_;
    std::vector<std::string> errors_;
    std::vector<std::string> warnings_;
};

}  // namespace engine

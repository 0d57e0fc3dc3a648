#include "engine/scene/ComponentType.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {
// Every live registration of each type, the latest last. Never destroyed: registries that
// end at exit still unregister into it.
std::unordered_map<std::type_index, std::vector<const ComponentType*>>& Table() {
    static auto* table = new std::unordered_map<std::type_index, std::vector<const ComponentType*>>();
    return *table;
}

// Bumped by every registration and unregistration: what a lookup cached before is stale.
std::atomic<uint64_t> gTableVersion{0};

// The answers of recent lookups, by the address of the type's name: every component added by
// type looks its type up (a deck's fragments, hundreds in a frame), and the table's key
// hashes the whole name. A type's name has one address per type_info object; the table
// lookup behind a miss compares names properly.
struct CachedLookup {
    const char* name = nullptr;
    uint64_t version = ~0ull;
    const ComponentType* type = nullptr;
};
}  // namespace

const ComponentType* FindComponentType(std::type_index type) {
    thread_local std::array<CachedLookup, 64> cache;
    const char* name = type.name();
    CachedLookup& slot = cache[(reinterpret_cast<uintptr_t>(name) >> 3) % cache.size()];
    const uint64_t version = gTableVersion.load(std::memory_order_acquire);
    if (slot.name == name && slot.version == version) return slot.type;
    auto it = Table().find(type);
    const ComponentType* found = it == Table().end() || it->second.empty() ? nullptr : it->second.back();
    slot = {name, version, found};
    return found;
}

void RegisterComponentType(const ComponentType* type) {
    Table()[type->type].push_back(type);
    gTableVersion.fetch_add(1, std::memory_order_release);
}

void UnregisterComponentType(const ComponentType* type) {
    gTableVersion.fetch_add(1, std::memory_order_release);
    auto it = Table().find(type->type);
    if (it == Table().end()) return;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), type), list.end());
}

}  // namespace engine

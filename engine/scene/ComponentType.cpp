#include "engine/scene/ComponentType.h"

#include <algorithm>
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
}  // namespace

const ComponentType* FindComponentType(std::type_index type) {
    auto it = Table().find(type);
    return it == Table().end() || it->second.empty() ? nullptr : it->second.back();
}

void RegisterComponentType(const ComponentType* type) { Table()[type->type].push_back(type); }

void UnregisterComponentType(const ComponentType* type) {
    auto it = Table().find(type->type);
    if (it == Table().end()) return;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), type), list.end());
}

}  // namespace engine

#include "engine/scene/ComponentType.h"

#include <unordered_map>

namespace engine {

namespace {
std::unordered_map<std::type_index, const ComponentType*>& Table() {
    static std::unordered_map<std::type_index, const ComponentType*> table;
    return table;
}
}  // namespace

const ComponentType* FindComponentType(std::type_index type) {
    auto it = Table().find(type);
    return it == Table().end() ? nullptr : it->second;
}

void RegisterComponentType(const ComponentType* type) { Table()[type->type] = type; }

}  // namespace engine

// The runtime description of a registered component type: how to make one and how to copy
// its authored fields. The content registry (content/TypeRegistry.h) fills these in; the scene
// uses them to copy templates.
#pragma once

#include "engine/scene/Handle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace engine {

class Component;

// Bits of the per-frame hooks a component class overrides (FrameHooksOf, Component.h).
enum FrameHooks : uint8_t { kUpdateHook = 1, kLateUpdateHook = 2, kAllFrameHooks = 3 };

// Maps objects and components of a copied subtree to their copies. References to anything
// outside the subtree are kept if they live in the destination world, else cleared.
class RefRemap {
public:
    World* destination = nullptr;
    std::unordered_map<const Object*, Object*> objects;
    std::unordered_map<const Component*, Component*> components;

    ObjectHandle Map(const ObjectHandle& h) const;
    template <class T> Handle<T> Map(const Handle<T>& h) const {
        return Handle<T>(static_cast<T*>(MapComponent(h.Get())));
    }
    Component* MapComponent(Component* c) const;
};

class ComponentType {
public:
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    // Copies every registered field from src to dst (same type), remapping references.
    std::function<void(Component& dst, const Component& src, const RefRemap&)> copyFields;
    uint8_t frameHooks = kAllFrameHooks;  // FrameHooksOf the type
};

// Global table from C++ type to its registered description.
const ComponentType* FindComponentType(std::type_index type);
// The latest registration of a type that is still registered is the one found; a registry
// that ends (a test's own) unregisters its descriptions, so none is found after it is gone.
void RegisterComponentType(const ComponentType* type);
void UnregisterComponentType(const ComponentType* type);

}  // namespace engine

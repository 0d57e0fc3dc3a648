// Generational handles to scene objects and components.
//
// Model: every object and component of every world sits in one process-wide slot table; a
// handle names a slot and the generation it expects there. Destroying the target (or its
// whole world) gives the slot a new generation, so every handle to it reads as empty from
// then on, without dangling, even if it outlives its world. Handles are cheap to copy
// (8 bytes) and are what code keeps across frames; raw pointers are only for the call in
// which they were found.
//
// Not here: reference counting or ownership (the world owns everything), thread safety.
#pragma once

#include <cstdint>
#include <type_traits>

namespace engine {

class World;
class Object;
class Component;

namespace detail {
Object* ResolveObject(uint32_t index, uint32_t generation);
Component* ResolveComponent(uint32_t index, uint32_t generation);
void HandleOf(const Object* object, uint32_t& index, uint32_t& generation);
void HandleOf(const Component* component, uint32_t& index, uint32_t& generation);
}  // namespace detail

class ObjectHandle {
public:
    ObjectHandle() = default;
    ObjectHandle(std::nullptr_t) {}
    ObjectHandle(const Object* object) {
        if (object) detail::HandleOf(object, index_, generation_);
    }
    ObjectHandle(const Object& object) : ObjectHandle(&object) {}

    Object* Get() const { return generation_ ? detail::ResolveObject(index_, generation_) : nullptr; }
    Object* operator->() const { return Get(); }
    Object& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // Same slot and generation: both name the same object (alive or not).
    bool operator==(const ObjectHandle& o) const {
        return index_ == o.index_ && generation_ == o.generation_;
    }
    void Reset() { *this = ObjectHandle(); }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// Handle to a component of type T (T derives from Component).
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(const T* c) {
        if (c) detail::HandleOf(static_cast<const Component*>(c), index_, generation_);
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Handle(const Handle<U>& other) : Handle(static_cast<const T*>(other.Get())) {}

    T* Get() const {
        if (!generation_) return nullptr;
        return static_cast<T*>(detail::ResolveComponent(index_, generation_));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const {
        return index_ == o.index_ && generation_ == o.generation_;
    }
    void Reset() { *this = Handle(); }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine

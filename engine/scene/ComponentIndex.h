// Per-type lists of a world's components, and what a component's dynamic type is.
//
// Model: a "kind" is a C++ type that code asks the world about (a component class, a base
// class or an interface). For each kind asked about, a world's index keeps the list of its
// components whose dynamic type is that kind or derives from it, in creation order. A list is
// built by one walk over the world's components the first time its kind is asked about; from
// then on every new component is appended to the lists of the kinds it is, and destroyed ones
// are dropped when the world frees them (until then the lists still hold them, marked
// destroyed, as the world's own creation-order list does).
// Whether a dynamic type is a kind is decided once per (type, kind) pair with dynamic_cast and
// remembered for the whole process (the engine runs on one thread), so keeping the lists up to
// date costs one table lookup per new component, and IsA<T>() one lookup per call.
//
// Not here: the component lifecycle (World), registered types and their fields (ComponentType).
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

class Component;

namespace detail {
using KindTest = bool (*)(const Component&);
// A new kind id, tested with `test`; ids count up from 0.
int RegisterKind(KindTest test);
template <class T> bool IsOf(const Component& c) {
    if constexpr (std::is_base_of_v<T, Component>) return true;
    else return dynamic_cast<const T*>(&c) != nullptr;
}
template <class T> int KindId() {
    static const int id = RegisterKind(&IsOf<T>);
    return id;
}
bool IsKind(const Component& c, int kind);
}  // namespace detail

// True when c's dynamic type is T or derives from it.
template <class T> bool IsA(const Component& c) { return detail::IsKind(c, detail::KindId<T>()); }

class ComponentIndex {
public:
    // Components of `kind` in creation order, destroyed ones included until Compact; built
    // from `all` (the world's components in creation order) on the first request.
    const std::vector<Component*>& List(int kind, const std::vector<Component*>& all);
    // A new component, created after every one the lists already hold.
    void Add(Component& c);
    // Drops destroyed components from every list.
    void Compact();

private:
    std::vector<std::unique_ptr<std::vector<Component*>>> lists_;  // by kind id; null until asked
    std::vector<int> kinds_;  // the kinds with a list, in the order they were first asked about
};

}  // namespace engine

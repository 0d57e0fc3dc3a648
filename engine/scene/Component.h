// Components: the behaviours attached to scene objects.
//
// Model: a component belongs to exactly one object for its whole life. The world calls its
// hooks at fixed moments:
//   OnCreate   once, when its object is first active in the hierarchy (at instantiation, at
//              the end of a scene or template load, or later when first activated);
//   OnEnable / OnDisable   each time it becomes / stops being active and enabled;
//   OnStart    once, in the first frame's start phase after OnCreate, before its first update;
//   OnUpdate, OnLateUpdate   every frame while active and enabled (in creation order; the
//              frame visits only components whose class overrides them);
//   OnDestroy  once, when it or its object is destroyed (only if OnCreate ran);
//   OnEdited   once after the content loader has set or copied its fields, in each file that
//              places it (stands in for editor edits; results it bakes are copied with it);
//   OnApplicationPause(paused)   when the application loses or regains the foreground;
//   OnTriggerBegin / OnTriggerEnd   trigger contacts of any collider on the same object.
// Derived classes override what they need; the world is the only caller of the hooks.
//
// Not here: fields and their loading (content/TypeRegistry.h), physics itself.
#pragma once

#include "engine/scene/ComponentType.h"
#include "engine/scene/Connection.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Sequence.h"

#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Object;
class Transform;
class World;
class Collider;
class ComponentType;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    Object& object() const { return *object_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool destroyed() const { return destroyed_; }

    // Lookups, forwarded to the object (see Object for their order).
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;

    // Starts a timed sequence owned by this component (see Sequence.h). The sequence has
    // already run up to its first wait when this returns.
    SequenceHandle StartSequence(Sequence sequence);
    // Stops every sequence this component started.
    void StopAllSequences();

    // Subscribes `method` of this component to `source` for the component's whole life: the
    // subscription is released when the component is destroyed, right after OnDestroy.
    // `source` is anything with Connect(K* listener, method) returning a Connection, such as
    // the game's event lists; `method` belongs to this component's class or one of its bases.
    template <class Source, class Method>
        requires std::is_member_function_pointer_v<Method>
    void Listen(Source& source, Method method);

    // The registered type of this component; null for a type that was never registered
    // (such components are skipped when a template is copied).
    const ComponentType* type() const { return type_; }

    // Identifies this component's slot (stable for its life, unique among live components).
    uint64_t slotKey() const { return (uint64_t(generation_) << 32) | slot_; }

    // ---- lifecycle hooks ----
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnEdited() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnTriggerBegin(Collider& /*other*/) {}
    virtual void OnTriggerEnd(Collider& /*other*/) {}

private:
    friend class World;
    friend class Object;

    template <class M> struct MethodClass;
    template <class M, class K> struct MethodClass<M K::*> { using type = K; };
    friend void detail::HandleOf(const Component*, uint32_t&, uint32_t&);

    Object* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    uint64_t creationOrder_ = 0;
    bool enabled_ = true;
    bool created_ = false;      // OnCreate ran
    bool started_ = false;      // OnStart ran
    bool wantsStart_ = false;   // queued for OnStart
    bool enabledHook_ = false;  // OnEnable ran without a matching OnDisable
    bool destroyed_ = false;
    bool dying_ = false;        // its destruction hooks are running
    uint8_t frameHooks_ = kAllFrameHooks;  // FrameHooksOf its class
    std::vector<Connection> connections_;  // released after OnDestroy
};

// The per-frame hooks a component class overrides, told apart at compile time, so that the
// world calls only those: a component without an OnUpdate costs the update phase nothing.
// An override the world cannot see (declared private or protected) counts as one.
template <class T> constexpr uint8_t FrameHooksOf() {
    uint8_t hooks = 0;
    if constexpr (requires { &T::OnUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>) hooks |= kUpdateHook;
    } else {
        hooks |= kUpdateHook;
    }
    if constexpr (requires { &T::OnLateUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)()>) hooks |= kLateUpdateHook;
    } else {
        hooks |= kLateUpdateHook;
    }
    return hooks;
}

template <class Source, class Method>
    requires std::is_member_function_pointer_v<Method>
void Component::Listen(Source& source, Method method) {
    using K = typename MethodClass<Method>::type;
    static_assert(std::is_base_of_v<Component, K>, "Listen takes a method of a component class");
    connections_.push_back(source.Connect(static_cast<K*>(this), method));
}

}  // namespace engine

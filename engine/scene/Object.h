// Scene objects: a name, an active flag, a transform, ordered children, ordered components.
//
// Model: objects live in a World, which owns them; code refers to them across frames by
// ObjectHandle. An object is active in the hierarchy when it and all its ancestors are active.
// Lookups walk the object itself first, then (for "InChildren") its descendants depth first,
// parent before children, siblings in order, or (for "InParent") its ancestors nearest first.
// Without includeInactive, objects inactive in the hierarchy are skipped.
//
// Not here: creation and destruction (World), field data (content), rendering.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // "Root/Child/Grandchild": for messages and traces.
    std::string Path() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    // Changes whenever an active flag or a parent changes anywhere, or an object is created
    // or destroyed (readers that keep a list of objects below one of theirs look again).
    static uint64_t activationEpoch() { return activationEpoch_; }
    void SetActive(bool active);
    bool destroyed() const { return destroyed_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return *world_; }
    ObjectHandle handle() const { return ObjectHandle(this); }

    Object* parent() const { return parent_; }
    const std::vector<Object*>& children() const { return children_; }
    // Child by a '/'-separated path of names below this object; null if absent.
    Object* FindChild(std::string_view path) const;
    // keepWorldPose: keep the world pose (local values recomputed) or keep local values.
    // A null parent makes the object a root. Moving an object under its own descendant, under
    // a destroyed object or one of another world, or moving a destroyed object, is refused
    // (returns false).
    bool SetParent(Object* parent, bool keepWorldPose = true);
    std::size_t siblingIndex() const;
    // Moves the object to `index` among its siblings (clamped); no-op on a destroyed object.
    void SetSiblingIndex(std::size_t index);

    // Adds a component of type T built from args. On an object active in the hierarchy and
    // outside a load, OnCreate (and OnEnable) run before this returns. On a destroyed object
    // the component is destroyed at once (no hooks run; handles to it read empty).
    template <class T, class... Args> T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Adopt(std::move(c), typeid(T), FrameHooksOf<T>());
        return ref;
    }
    // Adds an already-built component (used by the content loader with registered types).
    Component& AddComponent(std::unique_ptr<Component> component, const ComponentType* type);

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = As<T>(c.get())) return t;
        return nullptr;
    }
    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = As<T>(c.get())) out.push_back(t);
    }
    // The component as a T, or null. For a final T the exact type answers that, for much
    // less than a dynamic_cast (searches of a character's tree test every part).
    template <class T> static T* As(Component* c) {
        if constexpr (std::is_final_v<T>) return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
        else return dynamic_cast<T*>(c);
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        Visit(includeInactive, [&](const Object& o) {
            found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        Visit(includeInactive, [&](const Object& o) { o.GetComponents(out); return true; });
        return out;
    }
    template <class T> T* GetComponentInParent(bool includeInactive = false) const {
        for (const Object* o = this; o; o = o->parent_) {
            if (!includeInactive && !o->activeInHierarchy()) continue;
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }

    // Depth-first walk, parent before children; `f` returns false to stop. Inactive subtrees
    // are skipped unless includeInactive. Returns false if stopped early.
    template <class F> bool Visit(bool includeInactive, F&& f) const {
        if (!includeInactive && !activeInHierarchy()) return true;
        if (!f(*this)) return false;
        // By index: `f` (or a hook it runs) may add children while the walk is under way.
        for (std::size_t i = 0; i < children_.size(); ++i)
            if (!children_[i]->destroyed_ && !children_[i]->Visit(includeInactive, f)) return false;
        return true;
    }

private:
    friend class World;
    friend class Transform;
    friend void detail::HandleOf(const Object*, uint32_t&, uint32_t&);
    friend void detail::HandleOf(const Component*, uint32_t&, uint32_t&);
    Object(World& world, std::string name);
    void Adopt(std::unique_ptr<Component> c, const std::type_info& type, uint8_t frameHooks);
    Component& Attach(std::unique_ptr<Component> c, const ComponentType* type);

    World* world_;
    std::string name_;
    Transform transform_;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    std::size_t ownedIndex_ = 0;  // position in the world's list of owned objects
    bool activeSelf_ = true;
    // Whether this object and all its ancestors are active (destroyed flags aside), as of
    // activationEpoch_: every change of an active flag or a parent anywhere bumps the epoch,
    // so the answer is worked out again, through the parents' own kept answers, when next
    // asked. Components ask it whenever they are started, updated or told of contacts.
    bool ChainActive() const;
    static void ActivationChanged() { ++activationEpoch_; }
    static inline uint64_t activationEpoch_ = 1;
    mutable uint64_t chainActiveEpoch_ = 0;
    mutable bool chainActive_ = false;
    bool destroyed_ = false;
    bool keepAcrossLoads_ = false;
    bool dormant_ = false;  // being built by a load or copy: hooks wait until it is awakened
};

template <class T> T* Component::GetComponent() const { return object_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const { return object_->GetComponentInChildren<T>(inc); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
    return object_->GetComponentsInChildren<T>(inc);
}
template <class T> T* Component::GetComponentInParent(bool inc) const { return object_->GetComponentInParent<T>(inc); }

}  // namespace engine

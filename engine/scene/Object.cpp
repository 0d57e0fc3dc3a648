/*
 * Implements the object tree and the attaching of components. Parent and child links are raw
 * pointers kept in step on both sides, with a root listed in the world's roots_ instead. Changes
 * to an active flag or a parent first bump a shared epoch, which outdates every cached activity
 * answer, and then tell the world what the state was before.
 */
#include "engine/scene/Object.h"

#include "engine/scene/World.h"

#include <algorithm>

namespace engine {

Object::Object(World& world, std::string name) : world_(&world), name_(std::move(name)), transform_(*this) {}

Object::~Object() = default;

std::string Object::Path() const {
    return parent_ ? parent_->Path() + "/" + name_ : name_;
}

bool Object::ChainActive() const {
    // A new object starts at epoch 0 and the shared count at 1, so its first query always
    // computes. The recursion stops at the first ancestor that is up to date or itself inactive.
    if (chainActiveEpoch_ != activationEpoch_) {
        chainActive_ = activeSelf_ && (!parent_ || parent_->ChainActive());
        chainActiveEpoch_ = activationEpoch_;
    }
    return chainActive_;
}

// destroyed_ stays outside the cached value, so setting it needs no epoch bump.
bool Object::activeInHierarchy() const { return ChainActive() && !destroyed_; }

void Object::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    // Read before the flag flips, since the world needs the old state to compare with.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    ActivationChanged();
    world_->ActivationChanged(*this, was);
}

Object* Object::FindChild(std::string_view path) const {
    const Object* cur = this;
    while (!path.empty() && cur) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty parts are skipped, so "a//b" equals "a/b" and an empty path returns this object.
        // "Arm/../Leg" needs Arm to exist, and ".." above a root gives null.
        if (part.empty() || part == ".") continue;
        if (part == "..") { cur = cur->parent_; continue; }
        const Object* next = nullptr;
        for (Object* c : cur->children_)
            if (!c->destroyed_ && c->name_ == part) { next = c; break; }
        cur = next;
    }
    return const_cast<Object*>(cur);
}

bool Object::SetParent(Object* parent, bool keepWorldPose) {
    if (parent == parent_) return true;
    if (destroyed_ || (parent && (parent->destroyed_ || parent->world_ != world_))) return false;
    for (Object* p = parent; p; p = p->parent_)
        if (p == this) return false;
    // The world pose must be read while the old parent is still linked.
    Vec3 pos = transform_.position();
    Quat rot = transform_.rotation();
    Vec3 scale = transform_.lossyScale();
    bool wasActive = activeInHierarchy();
    auto& from = parent_ ? parent_->children_ : world_->roots_;
    from.erase(std::find(from.begin(), from.end(), this));
    parent_ = parent;
    ActivationChanged();
    (parent ? parent->children_ : world_->roots_).push_back(this);
    transform_.ParentChanged();
    if (parent) keepAcrossLoads_ = false;
    if (keepWorldPose) {
        transform_.SetPosition(pos);
        transform_.SetRotation(rot);
        Vec3 ps = parent ? parent->transform_.lossyScale() : Vec3(1.0f);
        // Scale is divided per axis: world scale 6 under a parent scale of 2 gives local 3. A zero
        // parent axis keeps the old world value, avoiding a division by zero.
        transform_.SetLocalScale(Vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                                      ps.z != 0 ? scale.z / ps.z : scale.z));
    }
    world_->ActivationChanged(*this, wasActive);
    return true;
}

std::size_t Object::siblingIndex() const {
    auto& list = parent_ ? parent_->children_ : world_->roots_;
    return static_cast<std::size_t>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Object::SetSiblingIndex(std::size_t index) {
    if (destroyed_) return;  // a destroyed root is in no list any more
    auto& list = parent_ ? parent_->children_ : world_->roots_;
    list.erase(std::find(list.begin(), list.end(), this));
    // The index counts positions after removal: in A, B, C, moving A to 1 gives B, A, C.
    index = std::min(index, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), this);
}

void Object::Adopt(std::unique_ptr<Component> c, const std::type_info& type, uint8_t frameHooks) {
    c->frameHooks_ = frameHooks;
    Attach(std::move(c), FindComponentType(std::type_index(type)));
}

Component& Object::AddComponent(std::unique_ptr<Component> c, const ComponentType* type) {
    if (type) c->frameHooks_ = type->frameHooks;
    return Attach(std::move(c), type);
}

Component& Object::Attach(std::unique_ptr<Component> c, const ComponentType* type) {
    Component& ref = *c;
    ref.object_ = this;
    ref.type_ = type;
    world_->RegisterComponent(ref);
    // Stored before it is awakened, so that its hooks can already find it through GetComponent.
    components_.push_back(std::move(c));
    // On a destroyed object (still in memory until the frame ends) it is destroyed at once,
    // without hooks, so no handle to it outlives the object.
    if (destroyed_) world_->DestroyComponentNow(ref);
    else world_->AwakenComponent(ref);
    return ref;
}

}  // namespace engine

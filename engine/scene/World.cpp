#include "engine/scene/World.h"

#include "engine/platform/Log.h"

#include <algorithm>
#include <cassert>

namespace engine {

// ---- slots and handle resolution ----
namespace {
// Generations come from one counter, never reused until it wraps; 0 is never handed out, so a
// default handle never resolves.
uint32_t NextGeneration() {
    static uint32_t counter = 0;
    if (++counter == 0) ++counter;
    return counter;
}

// Slots of one kind of target. Taking or releasing a slot gives it a fresh generation, so
// handles to its previous occupant read empty.
template <class T> class SlotTable {
public:
    void Take(T* target, uint32_t& index, uint32_t& generation) {
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        slots_[index] = {target, NextGeneration()};
        generation = slots_[index].generation;
    }
    void Release(uint32_t index) {
        slots_[index] = {nullptr, NextGeneration()};
        free_.push_back(index);
    }
    T* Resolve(uint32_t index, uint32_t generation) const {
        return index < slots_.size() && slots_[index].generation == generation ? slots_[index].target : nullptr;
    }

private:
    struct Slot { T* target = nullptr; uint32_t generation = 0; };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

// Shared by every world of the process (the engine runs on one thread), so a handle needs no
// world pointer and stays safe after its world is gone.
SlotTable<Object>& ObjectSlots() {
    static SlotTable<Object> table;
    return table;
}
SlotTable<Component>& ComponentSlots() {
    static SlotTable<Component> table;
    return table;
}
}  // namespace

namespace detail {
Object* ResolveObject(uint32_t index, uint32_t generation) { return ObjectSlots().Resolve(index, generation); }
Component* ResolveComponent(uint32_t index, uint32_t generation) {
    return ComponentSlots().Resolve(index, generation);
}
void HandleOf(const Object* object, uint32_t& index, uint32_t& generation) {
    if (object->destroyed_) return;
    index = object->slot_;
    generation = object->generation_;
}
void HandleOf(const Component* c, uint32_t& index, uint32_t& generation) {
    if (c->destroyed_ || !c->object_) return;
    index = c->slot_;
    generation = c->generation_;
}
}  // namespace detail

// ---- lifetime ----
World::World() = default;

World::~World() {
    Clear();
    // Services go last, newest first: components' OnDestroy may still have used them.
    serviceBySlot_.clear();
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) {
        for (auto& [type, ptr] : services_)
            if (ptr.get() == *it) { ptr.reset(); break; }
    }
    services_.clear();
}

void World::Clear() {
    while (!roots_.empty()) DestroyNow(*roots_.back());
    FreeGraveyard(true);
    pendingDestroy_.clear();
    pendingComponentDestroy_.clear();
    delayedDestroy_.clear();
}

Object& World::NewObject(std::string name, Object* parent) {
    owned_.emplace_back(new Object(*this, std::move(name)));
    Object& o = *owned_.back();
    o.ownedIndex_ = owned_.size() - 1;
    ObjectSlots().Take(&o, o.slot_, o.generation_);
    ++liveObjects_;
    if (parent) {
        o.parent_ = parent;
        Object::ActivationChanged();
        parent->children_.push_back(&o);
    } else {
        roots_.push_back(&o);
    }
    if (inert_) {
        o.dormant_ = true;  // never awakened, so never listed
    } else if (loadDepth_ > 0) {
        o.dormant_ = true;
        dormantRoots_.push_back(&o);
    }
    return o;
}

Object& World::CreateObject(std::string name, Object* parent) { return NewObject(std::move(name), parent); }

void World::RegisterComponent(Component& c) {
    ComponentSlots().Take(&c, c.slot_, c.generation_);
    c.creationOrder_ = nextCreationOrder_++;
    ordered_.push_back(&c);
    if (c.frameHooks_ & kUpdateHook) updating_.push_back(&c);
    if (c.frameHooks_ & kLateUpdateHook) lateUpdating_.push_back(&c);
    index_.Add(c);
    ++liveComponents_;
}

void World::AwakenComponent(Component& c) {
    if (inert_ || c.destroyed_ || c.object_->dormant_ || !c.object_->activeInHierarchy()) return;
    if (!c.created_) {
        c.created_ = true;
        c.OnCreate();
        if (c.destroyed_) return;
    }
    if (c.enabled_ && !c.enabledHook_ && c.object_->activeInHierarchy()) {
        c.enabledHook_ = true;
        c.OnEnable();
        if (!c.started_ && !c.wantsStart_ && !c.destroyed_) {
            c.wantsStart_ = true;
            startQueue_.push_back(&c);
        }
    }
}

void World::AwakenTree(Object& root) {
    if (root.destroyed_ || !root.activeInHierarchy()) return;
    ObjectHandle keep(root);
    // Indexes, not iterators: hooks may add components or children.
    for (std::size_t i = 0; i < root.components_.size(); ++i) {
        AwakenComponent(*root.components_[i]);
        if (!keep) return;
    }
    for (std::size_t i = 0; i < root.children_.size(); ++i) AwakenTree(*root.children_[i]);
}

void World::ActivationChanged(Object& root, bool wasActive) {
    bool nowActive = root.activeInHierarchy();
    if (nowActive == wasActive || root.dormant_) return;
    if (nowActive) {
        AwakenTree(root);
        return;
    }
    // Deactivated: every enabled component below stops (children were active only if the
    // root was, so the whole subtree goes).
    root.Visit(true, [&](const Object& o) {
        for (auto& c : o.components_)
            if (c->enabledHook_ && !c->destroyed_) {
                c->enabledHook_ = false;
                c->OnDisable();
            }
        return true;
    });
}

void World::EnableChanged(Component& c) {
    if (c.destroyed_ || !c.created_ || !c.object_->activeInHierarchy()) return;
    if (c.enabled_) {
        AwakenComponent(c);
    } else if (c.enabledHook_) {
        c.enabledHook_ = false;
        c.OnDisable();
    }
}

void World::BeginLoad() { ++loadDepth_; }

void World::EndLoad() {
    assert(loadDepth_ > 0);
    if (--loadDepth_ > 0) return;
    if (inert_) {
        // No hook ever runs in an inert world, so nothing can still be using what a failed
        // load destroyed: free it now rather than at a frame end that never comes.
        FreeGraveyard();
        return;
    }
    std::vector<ObjectHandle> batch;
    batch.reserve(dormantRoots_.size());
    for (Object* o : dormantRoots_) {
        if (o->destroyed_) continue;
        o->dormant_ = false;
        batch.emplace_back(o);
    }
    dormantRoots_.clear();
    // Creation order is parent before children, so awakening each object on its own visits
    // the batch in hierarchy order.
    for (auto& h : batch) {
        Object* o = h.Get();
        if (!o || !o->activeInHierarchy()) continue;
        for (std::size_t i = 0; i < o->components_.size() && h; ++i) AwakenComponent(*o->components_[i]);
    }
}

// ---- copying ----
Object& World::CopyTree(const Object& source, Object* parent, RefRemap& remap) {
    // The subtree as it is now, depth first, parents before children, siblings in order (the
    // copies are made, and so later updated, in that order). The copy may be placed inside
    // this subtree, so it must be listed before the copy starts to grow.
    struct Item { const Object* source; std::size_t parent; };
    std::vector<Item> items;
    std::vector<Item> stack{{&source, 0}};
    while (!stack.empty()) {
        Item item = stack.back();
        stack.pop_back();
        const std::size_t at = items.size();
        items.push_back(item);
        const auto& children = item.source->children_;
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (!(*it)->destroyed_) stack.push_back({*it, at});
    }
    std::vector<Object*> copies(items.size());
    std::size_t components = 0;
    for (const Item& item : items) components += item.source->components_.size();
    remap.objects.reserve(remap.objects.size() + items.size());
    remap.components.reserve(remap.components.size() + components);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Object& from = *items[i].source;
        Object& copy = NewObject(from.name_, i == 0 ? parent : copies[items[i].parent]);
        copies[i] = &copy;
        copy.activeSelf_ = from.activeSelf_;
        Object::ActivationChanged();
        copy.transform_.SetLocalPosition(from.transform_.localPosition());
        copy.transform_.SetLocalRotation(from.transform_.localRotation());
        copy.transform_.SetLocalScale(from.transform_.localScale());
        remap.objects[&from] = &copy;
        for (auto& c : from.components_) {
            if (c->destroyed_) continue;
            if (!c->type_) {
                Log::Warn("copy of '" + from.Path() + "': skipped a component of an unregistered type");
                continue;
            }
            Component& made = copy.AddComponent(c->type_->create(), c->type_);
            made.enabled_ = c->enabled_;
            remap.components[c.get()] = &made;
        }
    }
    return *copies[0];
}

Object& World::Instantiate(const Object& source, Object* parent) {
    return InstantiateWithPose(source, parent, nullptr, nullptr);
}

Object& World::Instantiate(const Object& source, const Vec3& position, const Quat& rotation, Object* parent) {
    return InstantiateWithPose(source, parent, &position, &rotation);
}

Object& World::InstantiateWithPose(const Object& source, Object* parent, const Vec3* position, const Quat* rotation) {
    BeginLoad();
    RefRemap remap;
    remap.destination = this;
    Object& root = CopyTree(source, parent, remap);
    for (auto& [from, to] : remap.components) from->type_->copyFields(*to, *from, remap);
    if (position) root.transform().SetPositionAndRotation(*position, *rotation);
    EndLoad();
    return root;
}

ObjectHandle RefRemap::Map(const ObjectHandle& h) const {
    const Object* o = h.Get();
    if (!o) return {};
    auto it = objects.find(o);
    if (it != objects.end()) return ObjectHandle(it->second);
    return &o->world() == destination ? h : ObjectHandle();
}

Component* RefRemap::MapComponent(Component* c) const {
    if (!c) return nullptr;
    auto it = components.find(c);
    if (it != components.end()) return it->second;
    return &c->world() == destination ? c : nullptr;
}

// ---- destruction ----
void World::Destroy(Object& object, float delaySeconds) {
    if (object.destroyed_) return;
    if (delaySeconds > 0.0f) delayedDestroy_.push_back({ObjectHandle(object), time_.time + delaySeconds});
    else pendingDestroy_.emplace_back(object);
}

void World::Destroy(Component& component) {
    if (!component.destroyed_) pendingComponentDestroy_.emplace_back(&component);
}

void World::KeepAcrossLoads(Object& object) {
    Object* root = &object;
    while (root->parent_) root = root->parent_;
    root->keepAcrossLoads_ = true;
}

void World::DestroyComponentNow(Component& c) {
    // A hook below may destroy this component's object at once, which comes back here.
    if (c.destroyed_ || c.dying_) return;
    c.dying_ = true;
    bool created = c.created_;
    bool enabledHook = c.enabledHook_;
    c.enabledHook_ = false;
    if (created && enabledHook) c.OnDisable();
    if (created) c.OnDestroy();
    c.connections_.clear();  // its subscriptions end with it
    c.destroyed_ = true;
    sequences_.StopOwnedBy(c.slotKey());
    ComponentSlots().Release(c.slot_);
    // ordered_ and startQueue_ keep the pointer (walks skip destroyed components) until the
    // next FreeGraveyard compacts them; searching them here would make teardown quadratic.
    ++destroyedSinceCompaction_;
    --liveComponents_;
}

void World::DestroyTree(Object& o) {
    o.destroyed_ = true;
    for (std::size_t i = 0; i < o.components_.size(); ++i) DestroyComponentNow(*o.components_[i]);
    // A hook may unlink a child while we walk, so the walk reads a copy of the list, kept on
    // a stack the whole teardown shares (indices, not iterators: deeper levels grow it).
    const std::size_t from = destroyWalk_.size(), to = from + o.children_.size();
    destroyWalk_.insert(destroyWalk_.end(), o.children_.begin(), o.children_.end());
    for (std::size_t i = from; i < to; ++i)
        if (Object* child = destroyWalk_[i]; !child->destroyed_) DestroyTree(*child);
    destroyWalk_.resize(from);
    ObjectSlots().Release(o.slot_);
    // Ownership moves to the graveyard; the last owned object fills the hole.
    std::size_t at = o.ownedIndex_;
    objectGraveyard_.push_back(std::move(owned_[at]));
    if (at + 1 != owned_.size()) {
        owned_[at] = std::move(owned_.back());
        owned_[at]->ownedIndex_ = at;
    }
    owned_.pop_back();
    --liveObjects_;
}

void World::Detach(Object& o) {
    auto& list = o.parent_ ? o.parent_->children_ : roots_;
    auto it = std::find(list.begin(), list.end(), &o);
    if (it != list.end()) list.erase(it);
    o.parent_ = nullptr;
    Object::ActivationChanged();
    o.transform_.ParentChanged();
}

void World::DestroyNow(Object& object) {
    if (object.destroyed_) return;
    // Hooks first (the object is still in place while they run), then unlink the subtree.
    Object* parent = object.parent_;
    DestroyTree(object);
    object.parent_ = parent;
    Object::ActivationChanged();
    Detach(object);
}

void World::DestroyBatch(const std::vector<ObjectHandle>& objects) {
    // As DestroyNow on each in turn, except that the destroyed objects leave their parents'
    // lists together at the end, one pass per list: a collapse removing every fragment under
    // one parent costs the length of that list once, not once per fragment. Until then the
    // destroyed ones stay listed, marked destroyed (lookups and walks skip them).
    std::vector<Object*> done;
    done.reserve(objects.size());
    for (const ObjectHandle& h : objects) {
        Object* o = h.Get();
        if (!o || o->destroyed_) continue;
        Object* parent = o->parent_;
        DestroyTree(*o);
        o->parent_ = parent;
        Object::ActivationChanged();
        done.push_back(o);
    }
    if (done.empty()) return;
    std::vector<Object*> parents;
    parents.reserve(done.size());
    for (Object* o : done) parents.push_back(o->parent_);
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    auto gone = [](const Object* o) { return o->destroyed_; };
    for (Object* parent : parents) {
        if (parent && parent->destroyed_) continue;  // freed with its whole list
        auto& list = parent ? parent->children_ : roots_;
        list.erase(std::remove_if(list.begin(), list.end(), gone), list.end());
    }
    for (Object* o : done) {
        o->parent_ = nullptr;
        Object::ActivationChanged();
        o->transform_.ParentChanged();
    }
}


void World::FreeGraveyard(bool everything) {
    // Only at safe points: nothing walks ordered_ and no hook of a destroyed component is on
    // the stack. Lists that may still point at destroyed objects are compacted first.
    assert(walking_ == 0);
    if (destroyedSinceCompaction_ > 0) {
        auto dead = [](Component* c) { return c->destroyed_; };
        ordered_.erase(std::remove_if(ordered_.begin(), ordered_.end(), dead), ordered_.end());
        updating_.erase(std::remove_if(updating_.begin(), updating_.end(), dead), updating_.end());
        lateUpdating_.erase(std::remove_if(lateUpdating_.begin(), lateUpdating_.end(), dead), lateUpdating_.end());
        index_.Compact();
        startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), dead), startQueue_.end());
        destroyedSinceCompaction_ = 0;
    }
    if ((!objectGraveyard_.empty() || !unloaded_.empty()) && !dormantRoots_.empty())
        dormantRoots_.erase(std::remove_if(dormantRoots_.begin(), dormantRoots_.end(),
                                           [](Object* o) { return o->destroyed_; }),
                            dormantRoots_.end());
    // Freeing an object frees its components; component slots were already released.
    auto objects = std::move(objectGraveyard_);
    objectGraveyard_.clear();
    objects.clear();
    auto comps = std::move(componentGraveyard_);
    componentGraveyard_.clear();
    comps.clear();
    // A torn-down scene's objects go a batch at a time. Like the graveyard's, they are out of
    // every list and their handles read empty; only their memory is left.
    const std::size_t keep = everything || unloaded_.size() < kFreedPerFrame ? 0 : unloaded_.size() - kFreedPerFrame;
    while (unloaded_.size() > keep) unloaded_.pop_back();
}

void World::FlushDestroys() {
    if (!delayedDestroy_.empty()) {
        auto due = std::stable_partition(delayedDestroy_.begin(), delayedDestroy_.end(),
                                         [&](const Delayed& d) { return time_.time + kTimeSlack < d.at; });
        for (auto it = due; it != delayedDestroy_.end(); ++it) pendingDestroy_.push_back(it->object);
        delayedDestroy_.erase(due, delayedDestroy_.end());
    }
    // Hooks may queue more destructions; keep going until none are left.
    while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
        auto objects = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        DestroyBatch(objects);
        auto comps = std::move(pendingComponentDestroy_);
        pendingComponentDestroy_.clear();
        for (auto& h : comps) {
            Component* c = h.Get();
            if (!c) continue;
            Object& owner = c->object();
            DestroyComponentNow(*c);
            auto it = std::find_if(owner.components_.begin(), owner.components_.end(),
                                   [&](auto& p) { return p.get() == c; });
            if (it != owner.components_.end()) {
                componentGraveyard_.push_back(std::move(*it));
                owner.components_.erase(it);
            }
        }
    }
    FreeGraveyard();
}

// ---- scene loading ----
bool World::LoadSceneNow(const std::string& scene) {
    if (!sceneLoader_) {
        Log::Error("no scene loader set; cannot load '" + scene + "'");
        return false;
    }
    activeScene_ = scene;
    BeginLoad();
    bool ok = sceneLoader_(*this, scene);
    EndLoad();
    return ok;
}

void World::FlushSceneLoad() {
    if (pendingScene_.empty()) return;
    std::string scene = std::move(pendingScene_);
    pendingScene_.clear();
    std::vector<ObjectHandle> doomed;
    for (Object* r : roots_)
        if (!r->keepAcrossLoads_) doomed.emplace_back(r);
    DestroyBatch(doomed);
    // Destructions still queued name kept objects (or read empty): they stay due. The old
    // scene's objects are freed over the next frames rather than now.
    for (auto& o : objectGraveyard_) unloaded_.push_back(std::move(o));
    objectGraveyard_.clear();
    FreeGraveyard();
    LoadSceneNow(scene);
}

// ---- frame phases ----
void World::RunPhase(FramePhase phase) {
    for (std::size_t i = 0; i < serviceOrder_.size(); ++i) serviceOrder_[i]->OnPhase(phase);
}

void World::RunStarts() {
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (Component* c : queue) {
        if (c->destroyed_) continue;
        c->wantsStart_ = false;
        if (c->started_) continue;
        if (!c->isActiveAndEnabled()) continue;  // queued again when it is next enabled
        c->started_ = true;
        c->OnStart();
    }
}

void World::RunUpdates() {
    ++walking_;
    std::size_t n = updating_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = updating_[i];
        if (!c->destroyed_ && c->started_ && c->enabled_ && c->enabledHook_) c->OnUpdate();
    }
    --walking_;
}

void World::RunLateUpdates() {
    ++walking_;
    std::size_t n = lateUpdating_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = lateUpdating_[i];
        if (!c->destroyed_ && c->started_ && c->enabled_ && c->enabledHook_) c->OnLateUpdate();
    }
    --walking_;
}

void World::NotifyApplicationPause(bool paused) {
    for (std::size_t i = 0; i < ordered_.size(); ++i) {
        Component* c = ordered_[i];
        if (!c->destroyed_ && c->created_ && c->object().activeInHierarchy()) c->OnApplicationPause(paused);
    }
    for (std::size_t i = 0; i < serviceOrder_.size(); ++i) serviceOrder_[i]->OnApplicationPause(paused);
}

Object* World::FindObject(std::string_view name) const {
    Object* found = nullptr;
    for (Object* r : roots_) {
        r->Visit(true, [&](const Object& o) {
            if (o.name() == name) { found = const_cast<Object*>(&o); return false; }
            return true;
        });
        if (found) break;
    }
    return found;
}

}  // namespace engine

// The world: every live object and component, their lifecycle, and the services a frame uses.
//
// Model: the world owns objects in a slot table (see Handle.h). Objects are created active;
// objects built by a scene load or a template copy stay dormant until the whole batch exists,
// then are awakened parent before children, so OnCreate can find everything of its load.
// Destroy() is deferred to the end of the frame (or to a delay in scaled seconds);
// DestroyNow() runs OnDestroy hooks at once and empties handles at once, but frees memory
// only at the next safe point, so a component may destroy its own object mid-update.
// LoadScene() is deferred to the end of the frame: every object not kept across loads is
// destroyed (hooks run), then the scene loader builds the scene again. The torn-down scene's
// memory is freed a batch of objects at each later frame end (kFreedPerFrame), so the frame
// that reloads does not also pay for freeing a whole scene.
// Lookups by component type (FindFirst, FindAll, ForEach) read a per-type index that the world
// keeps for each type asked about (ComponentIndex.h), in creation order.
// Services (physics, tweens, input, rendering...) are created on first request and take part
// in the frame through the phases of WorldService.
//
// Not here: the frame order itself (runtime/FrameLoop.h), file formats (content/).
#pragma once

#include "engine/scene/Sequence.h"
#include "engine/scene/Time.h"
#include "engine/scene/ComponentIndex.h"
#include "engine/scene/ComponentType.h"
#include "engine/scene/Object.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace engine {

enum class FramePhase {
    Input,        // before first-frame hooks
    Physics,      // after first-frame hooks, before per-frame updates
    Tweens,       // after timed sequences resume
    EndOfFrame,   // after deferred destructions and scene loads
};

namespace detail {
// A small number of its own for each service type, in the order they are first asked for.
inline std::size_t NextServiceSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}
template <class T> std::size_t ServiceSlot() {
    static const std::size_t slot = NextServiceSlot();
    return slot;
}
}  // namespace detail

// A per-world service. Created by World::Service<T>() with T(World&).
class WorldService {
public:
    virtual ~WorldService() = default;
    virtual void OnPhase(FramePhase /*phase*/) {}
    // Called when the application loses (true) or regains (false) the foreground.
    virtual void OnApplicationPause(bool /*paused*/) {}
};

class World {
public:
    World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // ---- objects ----
    Object& CreateObject(std::string name, Object* parent = nullptr);
    // Copies `source` (from any world) with its descendants, components and their registered
    // fields; references inside the copy point into the copy. The copy is awakened before
    // this returns (unless a load is in progress).
    Object& Instantiate(const Object& source, Object* parent = nullptr);
    Object& Instantiate(const Object& source, const Vec3& position, const Quat& rotation, Object* parent = nullptr);
    // Destroys at the end of this frame, or once `delaySeconds` of scaled time have passed.
    void Destroy(Object& object, float delaySeconds = 0.0f);
    void Destroy(ObjectHandle object, float delaySeconds = 0.0f) { if (object) Destroy(*object, delaySeconds); }
    void Destroy(Component& component);
    void DestroyNow(Object& object);
    // Keeps a root object (and its subtree) alive through scene loads.
    void KeepAcrossLoads(Object& object);

    const std::vector<Object*>& roots() const { return roots_; }
    // First object with that name (depth first over roots), active or not.
    Object* FindObject(std::string_view name) const;

    // ---- components by type ----
    // The first component of type T in creation order; inactive ones only if asked.
    template <class T> T* FindFirst(bool includeInactive = false) const {
        for (Component* c : index_.List(detail::KindId<T>(), ordered_))
            if (!c->destroyed_ && (includeInactive || c->object().activeInHierarchy())) return Cast<T>(c);
        return nullptr;
    }
    template <class T> std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEach<T>(includeInactive, [&](T& t) { out.push_back(&t); });
        return out;
    }
    // Calls f(T&) for every live component of type T (or derived from it) in creation order,
    // inactive ones only if asked, from the world's per-type index (ComponentIndex.h): the
    // cost follows the number of T, not of all components. `f` must not destroy components;
    // components it creates are not visited.
    template <class T, class F> void ForEach(bool includeInactive, F&& f) const {
        const std::vector<Component*>& list = index_.List(detail::KindId<T>(), ordered_);
        const std::size_t n = list.size();
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = list[i];
            if (!c->destroyed_ && (includeInactive || c->object().activeInHierarchy())) f(*Cast<T>(c));
        }
    }
    // Calls f(Component*) for every live component in creation order, inactive ones only if
    // asked, without building a list. `f` must not create or destroy components.
    template <class F> void ForEachComponent(bool includeInactive, F&& f) const {
        for (Component* c : ordered_)
            if (!c->destroyed_ && (includeInactive || c->object().activeInHierarchy())) f(c);
    }
    std::size_t objectCount() const { return liveObjects_; }
    std::size_t componentCount() const { return liveComponents_; }

    // ---- loading ----
    // While a load is open, new objects stay dormant; closing the outermost load awakens them.
    void BeginLoad();
    void EndLoad();
    using SceneLoader = std::function<bool(World&, const std::string& scene)>;
    void SetSceneLoader(SceneLoader loader) { sceneLoader_ = std::move(loader); }
    // Loads `scene` now (no objects are destroyed). Returns the loader's verdict.
    bool LoadSceneNow(const std::string& scene);
    // Requests a reload at the end of this frame (see the header comment).
    void LoadScene(const std::string& scene) { pendingScene_ = scene; }
    // The scene a LoadScene of this frame will build, or empty when none is pending.
    const std::string& pendingScene() const { return pendingScene_; }
    const std::string& activeScene() const { return activeScene_; }
    // An inert world never calls component hooks: it holds templates and assets to copy from.
    void SetInert(bool inert) { inert_ = inert; }
    bool inert() const { return inert_; }

    // ---- time and sequences ----
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    SequenceScheduler& sequences() { return sequences_; }

    // ---- services ----
    template <class T> T& Service() {
        if (WorldService* known = KnownService(detail::ServiceSlot<T>())) return static_cast<T&>(*known);
        auto it = services_.find(typeid(T));
        if (it != services_.end()) return static_cast<T&>(*it->second);
        auto s = std::make_unique<T>(*this);
        T& ref = *s;
        services_.emplace(typeid(T), std::move(s));
        serviceOrder_.push_back(&ref);
        Remember(detail::ServiceSlot<T>(), ref);
        return ref;
    }
    template <class T> T* FindService() const {
        if (WorldService* known = KnownService(detail::ServiceSlot<T>())) return static_cast<T*>(known);
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // ---- frame phases (called by the frame loop in this order) ----
    void RunPhase(FramePhase phase);
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    void ResumeSequences() { sequences_.Resume(time_); }
    void FlushDestroys();
    void FlushSceneLoad();
    void NotifyApplicationPause(bool paused);
    // Destroys everything, running OnDestroy hooks (also done by the destructor).
    void Clear();


private:
    friend class Object;
    // A component the index lists as a T, as a T.
    template <class T> static T* Cast(Component* c) {
        if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(c);
        else return dynamic_cast<T*>(c);  // an interface beside Component
    }
    friend class Component;


    Object& NewObject(std::string name, Object* parent);
    void RegisterComponent(Component& c);
    // Runs OnCreate / OnEnable / queues OnStart for components of active, awake objects.
    void AwakenTree(Object& root);
    void AwakenComponent(Component& c);
    void ActivationChanged(Object& root, bool wasActive);
    void EnableChanged(Component& c);
    void DestroyTree(Object& object);
    void DestroyComponentNow(Component& c);
    void Detach(Object& object);
    void DestroyBatch(const std::vector<ObjectHandle>& objects);
    // Frees what was destroyed; of the objects a scene load tore down, a batch of
    // kFreedPerFrame, or all of them when `everything`.
    void FreeGraveyard(bool everything = false);
    Object& CopyTree(const Object& source, Object* parent, RefRemap& remap);
    Object& InstantiateWithPose(const Object& source, Object* parent, const Vec3* position, const Quat* rotation);

    std::vector<std::unique_ptr<Object>> owned_;  // every live object of this world
    std::vector<Object*> roots_;
    std::vector<Component*> ordered_;  // creation order; destroyed entries go at FreeGraveyard
    std::vector<Component*> updating_, lateUpdating_;  // the part of ordered_ with OnUpdate / OnLateUpdate
    mutable ComponentIndex index_;     // ordered_ by type, for the kinds asked about
    std::vector<Component*> startQueue_;
    std::vector<ObjectHandle> pendingDestroy_;
    std::vector<Handle<Component>> pendingComponentDestroy_;
    struct Delayed { ObjectHandle object; double at; };
    std::vector<Delayed> delayedDestroy_;
    std::vector<std::unique_ptr<Object>> objectGraveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    // Objects of a torn-down scene, destroyed (hooks run, handles empty, out of every list)
    // and waiting to be freed; see FreeGraveyard.
    std::vector<std::unique_ptr<Object>> unloaded_;
    static constexpr std::size_t kFreedPerFrame = 64;
    std::vector<Object*> dormantRoots_;
    std::vector<Object*> destroyWalk_;  // DestroyTree's copies of the children lists it walks
    int loadDepth_ = 0;
    bool inert_ = false;
    int walking_ = 0;  // > 0 while an update phase walks ordered_
    uint64_t nextCreationOrder_ = 1;
    std::size_t liveObjects_ = 0;
    std::size_t liveComponents_ = 0;
    std::size_t destroyedSinceCompaction_ = 0;

    std::string activeScene_;
    std::string pendingScene_;
    SceneLoader sceneLoader_;

    Time time_;
    SequenceScheduler sequences_;
    std::map<std::type_index, std::unique_ptr<WorldService>> services_;
    // The services again, by their type's slot (detail::ServiceSlot): components ask for
    // them all the time (every collider and body that joins asks for the physics), and the
    // map's key compares type names. Emptied when the services go.
    std::vector<WorldService*> serviceBySlot_;
    WorldService* KnownService(std::size_t slot) const {
        return slot < serviceBySlot_.size() ? serviceBySlot_[slot] : nullptr;
    }
    void Remember(std::size_t slot, WorldService& s) {
        if (serviceBySlot_.size() <= slot) serviceBySlot_.resize(slot + 1, nullptr);
        serviceBySlot_[slot] = &s;
    }
    std::vector<WorldService*> serviceOrder_;
};

}  // namespace engine

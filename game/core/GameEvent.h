// A typed, class-wide multicast event: an ordered list of (object, method) handlers.
//
// Use:
//     GameEvent<int32_t> OnLevelStarted{"OnLevelStarted"};
//     Listen(OnLevelStarted, &Hud::HandleLevelStarted);   // a component, in OnCreate
//     OnLevelStarted.Raise(level);
//
// A component subscribes with engine::Component::Listen, which keeps the Connection that
// Connect returns and releases it (a Remove of that entry) when the component is destroyed, so
// a handler of a destroyed component never runs. Add and Remove stay for code that is not a
// component (tests, tools) and for subscriptions that must end before their owner does.
//
// Contract:
//   - Add appends an entry, even one already present: a handler added twice runs twice.
//   - Remove takes out the last entry equal to (object, method); removing an entry that is
//     not there does nothing. Equality is by object address and method, so a handler added
//     through a derived pointer can be removed through a base pointer of the same object.
//   - Raise calls the entries present when it began, in the order they were added,
//     synchronously, with the same arguments. Entries added or removed by a handler take
//     effect from the next raise on (an entry removed during a raise still runs in that raise,
//     as the list it walks is a snapshot); a raise from inside a handler walks the list as it
//     is at that moment. Raising an empty list calls nothing.
//   - Every raise, with or without handlers, is reported to the headless runner's trace
//     (engine::RunnerHooks) with its arguments as JSON: enums by name, components by their
//     object's name, vectors as arrays, floats at their shortest exact decimal form.
//   - The lists are never cleared by the game: an object that adds a handler with Add must
//     remove it before it is destroyed, otherwise the handler would run on a dead object.
//   - Connect is Add plus a Connection whose release is the matching Remove (the last entry
//     equal to (object, method)). The lists live for the whole run, so a connection never
//     outlives its list. An entry connected for a component is also skipped by a raise that
//     began before the component was destroyed: its handler never runs on a dead component.
//
// Handlers may take each argument by value or by const reference; a handler of a different
// but convertible parameter type is accepted. Handlers must not throw.
// Free functions can subscribe too (tests and tools), with Add(&Function) / Remove(&Function).
//
// Not thread-safe: everything runs on the main thread.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/platform/Portable.h"
#include "engine/runtime/RunnerHooks.h"
#include "engine/scene/Component.h"
#include "engine/scene/Connection.h"
#include "engine/scene/Object.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace game {

namespace trace {

// One event argument as the runner's trace shows it.
inline nlohmann::json Float(float v) {
    // The shortest decimal that reads back as the same float, so 0.1f traces as 0.1 rather
    // than 0.10000000149011612.
    return engine::ShortestFloat(v);
}

template <class T> nlohmann::json Arg(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        return v;
    } else if constexpr (std::is_enum_v<T>) {
        return std::string(engine::EnumName(v));
    } else if constexpr (std::is_integral_v<T>) {
        return v;
    } else if constexpr (std::is_floating_point_v<T>) {
        return Float(static_cast<float>(v));
    } else if constexpr (std::is_same_v<T, engine::Vec2>) {
        return nlohmann::json::array({Float(v.x), Float(v.y)});
    } else if constexpr (std::is_same_v<T, engine::Vec3>) {
        return nlohmann::json::array({Float(v.x), Float(v.y), Float(v.z)});
    } else if constexpr (std::is_pointer_v<T>) {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
        static_assert(std::is_base_of_v<engine::Component, Pointee>,
                      "object arguments of an event must be components (traced by object name)");
        if (!v) return nullptr;
        return static_cast<const engine::Component*>(v)->object().name();
    } else {
        static_assert(sizeof(T) == 0, "no trace form for this event argument type");
    }
}

}  // namespace trace

template <class... Args>
class GameEvent {
public:
    constexpr explicit GameEvent(const char* name) : name_(name) {}
    GameEvent(const GameEvent&) = delete;
    GameEvent& operator=(const GameEvent&) = delete;

    const char* name() const { return name_; }

    // Appends (object, method). `object` must stay alive until the matching Remove.
    template <class C, class M>
        requires std::is_member_function_pointer_v<M>
    void Add(C* object, M method) {
        Mutable().push_back(MakeEntry(object, method));
    }
    // Takes out the last entry equal to (object, method), if any.
    template <class C, class M>
        requires std::is_member_function_pointer_v<M>
    void Remove(C* object, M method) {
        RemoveLast(MakeEntry(object, method));
    }

    // Add, returning the Connection that removes this entry again (see Component::Listen).
    template <class C, class M>
        requires std::is_member_function_pointer_v<M>
    [[nodiscard]] engine::Connection Connect(C* object, M method) {
        Entry entry = MakeEntry(object, method);
        if constexpr (std::is_base_of_v<engine::Component, C>) {
            // A raise already under way walks a snapshot that still holds this entry after
            // the component is destroyed; the handle lets it skip the dead listener.
            entry.owner = engine::Handle<engine::Component>(object);
            entry.guarded = true;
        }
        Mutable().push_back(entry);
        return engine::Connection([this, entry] { RemoveLast(entry); });
    }

    void Add(void (*function)(Args...)) { Mutable().push_back(MakeEntry(function)); }
    void Remove(void (*function)(Args...)) { RemoveLast(MakeEntry(function)); }

    // Number of entries now in the list.
    std::size_t size() const { return entries_ ? entries_->size() : 0; }
    bool empty() const { return size() == 0; }

    void Raise(Args... args) {
        if (engine::RunnerHooks::tracing())
            engine::RunnerHooks::ReportEvent(name_, nlohmann::json::array({trace::Arg(args)...}));
        if (!entries_ || entries_->empty()) return;
        // The snapshot keeps the list alive and unchanged while handlers add or remove
        // entries (which then copy it, see Mutable).
        std::shared_ptr<const List> snapshot = entries_;
        for (const Entry& e : *snapshot)
            if (!e.guarded || e.owner) e.invoke(e, args...);
    }

private:
    static constexpr std::size_t kMethodBytes = 2 * sizeof(void*);

    struct Entry {
        void* object = nullptr;
        const void* tag = nullptr;  // one per (class, method type): entries with equal tags compare methods
        alignas(std::max_align_t) unsigned char method[kMethodBytes] = {};
        void (*invoke)(const Entry&, const Args&...) = nullptr;
        bool (*sameMethod)(const Entry&, const Entry&) = nullptr;
        engine::Handle<engine::Component> owner;  // set by Connect for a component listener
        bool guarded = false;                     // skip the entry once `owner` reads empty
    };
    using List = std::vector<Entry>;

    template <class M> struct ClassOf;
    template <class R, class K> struct ClassOf<R K::*> { using type = K; };

    template <class K, class M> struct Tag { static constexpr char id = 0; };
    struct FunctionTag { static constexpr char id = 0; };

    template <class M> static M Load(const Entry& e) {
        M m;
        std::memcpy(&m, e.method, sizeof m);
        return m;
    }

    template <class C, class M> static Entry MakeEntry(C* object, M method) {
        using K = typename ClassOf<M>::type;
        static_assert(std::is_base_of_v<K, C> || std::is_same_v<K, C>, "method of an unrelated class");
        static_assert(std::is_invocable_v<M, K*, const Args&...>, "handler cannot take this event's arguments");
        static_assert(sizeof(M) <= kMethodBytes && std::is_trivially_copyable_v<M>, "unsupported method pointer");
        Entry e;
        K* target = object;  // normalise to the method's class so base and derived pointers agree
        e.object = static_cast<void*>(target);
        e.tag = &Tag<K, M>::id;
        std::memcpy(e.method, &method, sizeof method);
        e.invoke = [](const Entry& self, const Args&... args) {
            (static_cast<K*>(self.object)->*Load<M>(self))(args...);
        };
        e.sameMethod = [](const Entry& a, const Entry& b) { return Load<M>(a) == Load<M>(b); };
        return e;
    }

    static Entry MakeEntry(void (*function)(Args...)) {
        using F = void (*)(Args...);
        Entry e;
        e.tag = &FunctionTag::id;
        std::memcpy(e.method, &function, sizeof function);
        e.invoke = [](const Entry& self, const Args&... args) { Load<F>(self)(args...); };
        e.sameMethod = [](const Entry& a, const Entry& b) { return Load<F>(a) == Load<F>(b); };
        return e;
    }

    static bool Same(const Entry& a, const Entry& b) {
        return a.object == b.object && a.tag == b.tag && a.sameMethod(a, b);
    }

    void RemoveLast(const Entry& probe) {
        if (!entries_) return;
        for (std::size_t i = entries_->size(); i-- > 0;) {
            if (Same((*entries_)[i], probe)) {
                List& list = Mutable();
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    // The list to change: copied first if a raise is walking the current one.
    List& Mutable() {
        if (!entries_) entries_ = std::make_shared<List>();
        else if (entries_.use_count() > 1) entries_ = std::make_shared<List>(*entries_);
        return *entries_;
    }

    const char* name_;
    std::shared_ptr<List> entries_;
};

}  // namespace game

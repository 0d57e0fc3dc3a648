// The registry of component types and their authored fields.
//
// Model: every component type that content can name is registered once under a name, with a
// static Describe(TypeBuilder<T>&) listing its authored fields by name and member pointer:
//     static void Describe(engine::TypeBuilder<Gate>& t) {
//         t.Field("gateType", &Gate::gateType).Field("value", &Gate::value);
//     }
// The same list drives loading from JSON (content loader) and copying when a template is
// instantiated (scene). Plain structs with a Describe are loadable as nested JSON objects.
// Supported field types: arithmetic, bool, std::string, enums with EnumTraits, Vec2/3/4, Quat
// (as Euler degrees [x,y,z] or [x,y,z,w]), Color ([r,g,b] / [r,g,b,a] or "#rrggbb[aa]"),
// std::vector<T>, std::map<std::string,T>, ObjectHandle and Handle<T> (relative object paths,
// remapped on copy), TemplateRef, LazyTemplateRef, AssetRef<T>, and anything given a FieldTraits
// specialisation (for instance AnimationCurve in anim/).
// Unknown types and unknown fields are errors; fields absent from the JSON keep the value the
// component's constructor gave them. `Baked` members (results of OnEdited) are copied with
// templates but never authored.
//
// Not here: reading files and building objects (ContentLoader), saving back to JSON.
#pragma once

#include "engine/math/Math.h"
#include "engine/scene/ComponentType.h"
#include "engine/scene/Object.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

using Json = nlohmann::json;

// What loading needs from whoever is loading: error reporting with a location, and lookups
// that can only be answered once the whole file (or library) exists.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // Reports a problem at the current location ("file: object/path: field: message").
    virtual void Error(const std::string& message) = 0;
    // Reports a fault the load works around (the value loads as the message says): the file
    // still loads; `flexfling validate` lists it and fails. A context that keeps no warnings
    // reports them as errors.
    virtual void Warning(const std::string& message) { Error(message); }
    // Enters / leaves a field or element name for error locations ("speed", "[2]").
    virtual void PushField(std::string name) = 0;
    virtual void PopField() = 0;
    // Resolves an object path relative to the object being loaded once every object of the
    // file exists. `assign` returns an empty string on success, else what is wrong.
    virtual void ResolveLater(std::string path, std::function<std::string(Object*)> assign) = 0;
    // Runs `fn` once every reference of the file is resolved (before OnEdited), for a field
    // that derives state from what it loaded, references included. A context that resolves
    // nothing runs it at once.
    virtual void AfterReferences(std::function<void()> fn) { fn(); }
    // The root of a template or asset by name (loading it on first use); null and an error
    // if there is none.
    virtual const Object* FindTemplate(std::string_view name) = 0;
    virtual const Object* FindAsset(std::string_view name) = 0;
    // A loader of the template `name` for later: checks now only that the name is a content
    // file (else an error and null), reads and builds the file on the loader's first call.
    // This default loads it now.
    virtual std::function<const Object*()> FindTemplateLater(std::string_view name) {
        const Object* t = FindTemplate(name);
        if (!t) return nullptr;
        return [h = ObjectHandle(t)] { return h.Get(); };
    }
};

class FieldScope {
public:
    FieldScope(LoadContext& ctx, std::string name) : ctx_(ctx) { ctx_.PushField(std::move(name)); }
    ~FieldScope() { ctx_.PopField(); }
    FieldScope(const FieldScope&) = delete;
    FieldScope& operator=(const FieldScope&) = delete;

private:
    LoadContext& ctx_;
};

// ---- enums by name ----
template <class E> struct EnumTraits { static constexpr bool defined = false; };

// Declares the names of an enum's values, at namespace scope of engine's users:
//   FF_ENUM_NAMES(GateType, {GateType::adder, "adder"}, {GateType::subtractor, "subtractor"})
#define FF_ENUM_NAMES(E, ...)                                                         \
    template <> struct engine::EnumTraits<E> {                                        \
        static constexpr bool defined = true;                                         \
        static constexpr std::pair<E, std::string_view> entries[] = {__VA_ARGS__};    \
    }

template <class E> std::string_view EnumName(E value) {
    static_assert(EnumTraits<E>::defined, "enum has no FF_ENUM_NAMES");
    for (auto& [v, n] : EnumTraits<E>::entries)
        if (v == value) return n;
    return "?";
}
template <class E> bool EnumFromName(std::string_view name, E& out) {
    for (auto& [v, n] : EnumTraits<E>::entries)
        if (n == name) { out = v; return true; }
    return false;
}

// ---- references to templates and assets (they live in a library world, never remapped) ----
struct TemplateRef {
    std::string name;
    ObjectHandle object;  // root of the template in the library world
    explicit operator bool() const { return static_cast<bool>(object); }
    const Object* get() const { return object.Get(); }
};

// A template loaded on first use, for lists of which a run needs few (the design's levels):
// loading the content that names it checks only that the file exists; the file is read and
// built, and its problems logged, at the first get(), which remembers the answer.
struct LazyTemplateRef {
    std::string name;
    std::function<const Object*()> load;  // null when no template is named
    explicit operator bool() const { return static_cast<bool>(load); }
    const Object* get() const {
        if (!tried_ && load) {
            tried_ = true;
            loaded_ = ObjectHandle(load());
        }
        return loaded_.Get();
    }

private:
    mutable bool tried_ = false;
    mutable ObjectHandle loaded_;
};

template <class T> struct AssetRef {
    std::string name;
    Handle<T> asset;  // component T on the asset's root, in the library world
    explicit operator bool() const { return static_cast<bool>(asset); }
    T* get() const { return asset.Get(); }
    T* operator->() const { return asset.Get(); }
};

template <class C> class TypeBuilder;

template <class S, class = void> struct HasDescribe : std::false_type {};
template <class S>
struct HasDescribe<S, std::void_t<decltype(S::Describe(std::declval<TypeBuilder<S>&>()))>> : std::true_type {};

// ---- field traits: how one value type loads and copies ----
template <class T, class = void> struct FieldTraits {
    static_assert(sizeof(T) == 0, "no FieldTraits for this field type");
};

std::string JsonTypeName(const Json& j);
bool LoadNumber(const Json& j, double& out, LoadContext& ctx);
bool LoadFloats(const Json& j, float* out, int n, LoadContext& ctx, std::string_view what);

// Whether `d` (finite) converts to T without leaving T's range.
template <class T> bool NumberFits(double d) {
    if constexpr (std::is_floating_point_v<T>) {
        return std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max());
    } else {
        // [min, 2^digits): both ends are exact in a double.
        return d >= static_cast<double>(std::numeric_limits<T>::min()) &&
               d < std::ldexp(1.0, std::numeric_limits<T>::digits);
    }
}

template <class T> struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static bool Load(T& v, const Json& j, LoadContext& ctx) {
        double d;
        if (!LoadNumber(j, d, ctx)) return false;
        if constexpr (std::is_integral_v<T>) {
            if (d != std::floor(d)) {
                ctx.Error("expected a whole number, got " + j.dump());
                return false;
            }
        }
        // Converting a value the type cannot hold is undefined, so refuse it first.
        if (!NumberFits<T>(d)) {
            ctx.Error("number out of range, got " + j.dump());
            return false;
        }
        v = static_cast<T>(d);
        return true;
    }
    static void Copy(T& d, const T& s, const RefRemap&) { d = s; }
};

template <> struct FieldTraits<bool> {
    static bool Load(bool& v, const Json& j, LoadContext& ctx) {
        if (!j.is_boolean()) { ctx.Error("expected true or false, got " + JsonTypeName(j)); return false; }
        v = j.get<bool>();
        return true;
    }
    static void Copy(bool& d, const bool& s, const RefRemap&) { d = s; }
};

template <> struct FieldTraits<std::string> {
    static bool Load(std::string& v, const Json& j, LoadContext& ctx) {
        if (!j.is_string()) { ctx.Error("expected a string, got " + JsonTypeName(j)); return false; }
        v = j.get<std::string>();
        return true;
    }
    static void Copy(std::string& d, const std::string& s, const RefRemap&) { d = s; }
};

template <class E> struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Load(E& v, const Json& j, LoadContext& ctx) {
        if (j.is_string() && EnumFromName(j.get<std::string>(), v)) return true;
        std::string names;
        for (auto& [value, n] : EnumTraits<E>::entries) names += (names.empty() ? "" : ", ") + std::string(n);
        ctx.Error("expected one of " + names + ", got " + j.dump());
        return false;
    }
    static void Copy(E& d, const E& s, const RefRemap&) { d = s; }
};

template <> struct FieldTraits<Vec2> {
    static bool Load(Vec2& v, const Json& j, LoadContext& ctx) { return LoadFloats(j, &v.x, 2, ctx, "[x, y]"); }
    static void Copy(Vec2& d, const Vec2& s, const RefRemap&) { d = s; }
};
template <> struct FieldTraits<Vec3> {
    static bool Load(Vec3& v, const Json& j, LoadContext& ctx) { return LoadFloats(j, &v.x, 3, ctx, "[x, y, z]"); }
    static void Copy(Vec3& d, const Vec3& s, const RefRemap&) { d = s; }
};
template <> struct FieldTraits<Vec4> {
    static bool Load(Vec4& v, const Json& j, LoadContext& ctx) { return LoadFloats(j, &v.x, 4, ctx, "[x, y, z, w]"); }
    static void Copy(Vec4& d, const Vec4& s, const RefRemap&) { d = s; }
};
template <> struct FieldTraits<Vec3i> {
    static bool Load(Vec3i& v, const Json& j, LoadContext& ctx);
    static void Copy(Vec3i& d, const Vec3i& s, const RefRemap&) { d = s; }
};
template <> struct FieldTraits<Quat> {
    static bool Load(Quat& v, const Json& j, LoadContext& ctx);
    static void Copy(Quat& d, const Quat& s, const RefRemap&) { d = s; }
};
template <> struct FieldTraits<Color> {
    static bool Load(Color& v, const Json& j, LoadContext& ctx);
    static void Copy(Color& d, const Color& s, const RefRemap&) { d = s; }
};

template <class T> struct FieldTraits<std::vector<T>> {
    static bool Load(std::vector<T>& v, const Json& j, LoadContext& ctx) {
        if (!j.is_array()) { ctx.Error("expected a list, got " + JsonTypeName(j)); return false; }
        v.clear();
        v.resize(j.size());
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i) {
            FieldScope scope(ctx, "[" + std::to_string(i) + "]");
            ok = FieldTraits<T>::Load(v[i], j[i], ctx) && ok;
        }
        return ok;
    }
    static void Copy(std::vector<T>& d, const std::vector<T>& s, const RefRemap& r) {
        d.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) FieldTraits<T>::Copy(d[i], s[i], r);
    }
};

template <class T> struct FieldTraits<std::map<std::string, T>> {
    static bool Load(std::map<std::string, T>& v, const Json& j, LoadContext& ctx) {
        if (!j.is_object()) { ctx.Error("expected an object of keyed values, got " + JsonTypeName(j)); return false; }
        v.clear();
        bool ok = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            FieldScope scope(ctx, it.key());
            ok = FieldTraits<T>::Load(v[it.key()], it.value(), ctx) && ok;
        }
        return ok;
    }
    static void Copy(std::map<std::string, T>& d, const std::map<std::string, T>& s, const RefRemap& r) {
        d.clear();
        for (auto& [k, val] : s) FieldTraits<T>::Copy(d[k], val, r);
    }
};

template <> struct FieldTraits<ObjectHandle> {
    static bool Load(ObjectHandle& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) { v = {}; return true; }
        if (!j.is_string()) { ctx.Error("expected an object path, got " + JsonTypeName(j)); return false; }
        ObjectHandle* target = &v;
        ctx.ResolveLater(j.get<std::string>(), [target](Object* o) -> std::string {
            *target = ObjectHandle(o);
            return {};
        });
        return true;
    }
    static void Copy(ObjectHandle& d, const ObjectHandle& s, const RefRemap& r) { d = r.Map(s); }
};

std::string ComponentTypeNameFor(const std::type_info& type);

template <class T> struct FieldTraits<Handle<T>> {
    static bool Load(Handle<T>& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) { v = {}; return true; }
        if (!j.is_string()) { ctx.Error("expected an object path, got " + JsonTypeName(j)); return false; }
        Handle<T>* target = &v;
        ctx.ResolveLater(j.get<std::string>(), [target](Object* o) -> std::string {
            T* c = o->GetComponent<T>();
            if (!c) return "object '" + o->Path() + "' has no " + ComponentTypeNameFor(typeid(T));
            *target = Handle<T>(c);
            return {};
        });
        return true;
    }
    static void Copy(Handle<T>& d, const Handle<T>& s, const RefRemap& r) { d = r.Map(s); }
};

template <> struct FieldTraits<LazyTemplateRef> {
    static bool Load(LazyTemplateRef& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) { v = {}; return true; }
        if (!j.is_string()) { ctx.Error("expected a template name, got " + JsonTypeName(j)); return false; }
        v = {};
        v.name = j.get<std::string>();
        v.load = ctx.FindTemplateLater(v.name);
        return static_cast<bool>(v.load);
    }
    static void Copy(LazyTemplateRef& d, const LazyTemplateRef& s, const RefRemap&) { d = s; }
};

template <> struct FieldTraits<TemplateRef> {
    static bool Load(TemplateRef& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) { v = {}; return true; }
        if (!j.is_string()) { ctx.Error("expected a template name, got " + JsonTypeName(j)); return false; }
        v.name = j.get<std::string>();
        const Object* t = ctx.FindTemplate(v.name);
        v.object = ObjectHandle(t);
        return t != nullptr;
    }
    static void Copy(TemplateRef& d, const TemplateRef& s, const RefRemap&) { d = s; }
};

template <class T> struct FieldTraits<AssetRef<T>> {
    static bool Load(AssetRef<T>& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) { v = {}; return true; }
        if (!j.is_string()) { ctx.Error("expected an asset name, got " + JsonTypeName(j)); return false; }
        v.name = j.get<std::string>();
        const Object* a = ctx.FindAsset(v.name);
        if (!a) return false;
        T* c = a->GetComponent<T>();
        if (!c) { ctx.Error("asset '" + v.name + "' is not a " + ComponentTypeNameFor(typeid(T))); return false; }
        v.asset = Handle<T>(c);
        return true;
    }
    static void Copy(AssetRef<T>& d, const AssetRef<T>& s, const RefRemap&) { d = s; }
};

// One authored field of a class C (or a baked member: no name, no load).
template <class C> struct FieldInfo {
    std::string name;
    std::function<bool(C&, const Json&, LoadContext&)> load;
    std::function<void(C&, const C&, const RefRemap&)> copy;
};

template <class C> class TypeBuilder {
public:
    template <class F, class B>
    TypeBuilder& Field(std::string name, F B::*member) {
        static_assert(std::is_base_of_v<B, C>, "member of an unrelated class");
        FieldInfo<C> f;
        f.name = std::move(name);
        f.load = [member](C& c, const Json& j, LoadContext& ctx) {
            return FieldTraits<F>::Load(static_cast<B&>(c).*member, j, ctx);
        };
        f.copy = [member](C& d, const C& s, const RefRemap& r) {
            FieldTraits<F>::Copy(static_cast<B&>(d).*member, static_cast<const B&>(s).*member, r);
        };
        fields_.push_back(std::move(f));
        return *this;
    }
    // A baked member: what an edit-time hook (OnEdited) computed from the authored fields,
    // such as a generated mesh. It is never read from content; template copies share the
    // value (copied by assignment, so a shared pointer is shared) instead of computing it
    // again. The member's owner decides whether the baked value still fits its inputs.
    template <class F, class B>
    TypeBuilder& Baked(F B::*member) {
        static_assert(std::is_base_of_v<B, C>, "member of an unrelated class");
        FieldInfo<C> f;
        f.copy = [member](C& d, const C& s, const RefRemap&) { static_cast<B&>(d).*member = static_cast<const B&>(s).*member; };
        fields_.push_back(std::move(f));
        return *this;
    }
    const std::vector<FieldInfo<C>>& fields() const { return fields_; }

private:
    std::vector<FieldInfo<C>> fields_;
};

template <class C> const std::vector<FieldInfo<C>>& FieldsOf() {
    static const std::vector<FieldInfo<C>> fields = [] {
        TypeBuilder<C> b;
        if constexpr (HasDescribe<C>::value) C::Describe(b);
        return b.fields();
    }();
    return fields;
}

// Loads the keys of a JSON object into the described fields of `target`, but for the keys
// listed in `skip` (a component's "type" and "enabled" are the content loader's).
template <class C>
bool LoadDescribed(C& target, const Json& j, LoadContext& ctx, std::initializer_list<std::string_view> skip = {}) {
    if (!j.is_object()) { ctx.Error("expected an object of fields, got " + JsonTypeName(j)); return false; }
    const auto& fields = FieldsOf<C>();
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::find(skip.begin(), skip.end(), std::string_view(it.key())) != skip.end()) continue;
        const FieldInfo<C>* f = nullptr;
        for (auto& fi : fields)
            if (fi.load && fi.name == it.key()) { f = &fi; break; }
        FieldScope scope(ctx, it.key());
        if (!f) {
            ctx.Error("unknown field");
            ok = false;
            continue;
        }
        ok = f->load(target, it.value(), ctx) && ok;
    }
    return ok;
}

template <class C> void CopyDescribed(C& dst, const C& src, const RefRemap& r) {
    for (auto& f : FieldsOf<C>()) f.copy(dst, src, r);
}

// Plain structs with a Describe load as nested objects.
template <class S> struct FieldTraits<S, std::enable_if_t<HasDescribe<S>::value && !std::is_base_of_v<Component, S>>> {
    static bool Load(S& v, const Json& j, LoadContext& ctx) { return LoadDescribed(v, j, ctx); }
    static void Copy(S& d, const S& s, const RefRemap& r) { CopyDescribed(d, s, r); }
};

// A component may check limits that span several of its fields once they are loaded (from
// the file, or a template's values with a `set` override on top):
//     bool CheckFields(LoadContext& ctx);   // reports each problem with ctx.Error, false if any
// Each problem is reported at the component (inside a FieldScope for the field at fault).
// CheckField reports one such problem: unless `ok`, `message` at `field`; it returns `ok`.
inline bool CheckField(LoadContext& ctx, bool ok, std::string field, const std::string& message) {
    if (!ok) {
        FieldScope scope(ctx, std::move(field));
        ctx.Error(message);
    }
    return ok;
}

template <class C, class = void> struct HasCheckFields : std::false_type {};
template <class C>
struct HasCheckFields<C, std::void_t<decltype(std::declval<C&>().CheckFields(std::declval<LoadContext&>()))>>
    : std::true_type {};

// A registered component type: the scene's ComponentType plus JSON loading of its fields.
class RegisteredType : public ComponentType {
public:
    // Loads a component's fields from a JSON object, but for the keys in the list.
    std::function<bool(Component&, const Json&, LoadContext&, std::initializer_list<std::string_view>)> loadFields;
};

class TypeRegistry {
public:
    static TypeRegistry& Global();
    TypeRegistry() = default;
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;
    ~TypeRegistry();  // its descriptions leave the scene's table of types

    // Registers C under `name`. Registering the same type under the same name again does
    // nothing; a name already taken by another type, or a type already registered under
    // another name, is a programming error: std::logic_error, nothing replaced.
    template <class C> void Register(std::string name) {
        static_assert(std::is_base_of_v<Component, C>, "only components are registered");
        auto t = std::make_unique<RegisteredType>();
        t->name = name;
        t->type = typeid(C);
        t->create = [] { return std::unique_ptr<Component>(new C()); };
        t->frameHooks = FrameHooksOf<C>();
        t->copyFields = [](Component& d, const Component& s, const RefRemap& r) {
            CopyDescribed(static_cast<C&>(d), static_cast<const C&>(s), r);
        };
        t->loadFields = [](Component& c, const Json& j, LoadContext& ctx, std::initializer_list<std::string_view> skip) {
            bool ok = LoadDescribed(static_cast<C&>(c), j, ctx, skip);
            if constexpr (HasCheckFields<C>::value) ok = static_cast<C&>(c).CheckFields(ctx) && ok;
            return ok;
        };
        Add(std::move(t));
    }
    const RegisteredType* Find(std::string_view name) const;
    const RegisteredType* Find(const std::type_info& type) const;
    std::vector<std::string> Names() const;

private:
    void Add(std::unique_ptr<RegisteredType> t);
    std::unordered_map<std::string, std::unique_ptr<RegisteredType>> byName_;
};

}  // namespace engine

/*
 * Turns JSON values into typed field values and keeps the table of component types that content
 * can name. The loaders share one contract: they report the problem through the LoadContext and
 * return false, or write the result and return true. LoadNumber checks a single value, LoadFloats
 * builds on it for fixed-length lists, and the vector, rotation and colour loaders build on
 * LoadFloats. The registry owns each description by name, while the scene's type table holds plain
 * pointers to the same objects, so adding and destroying must keep the two in step.
 */
#include "engine/content/TypeRegistry.h"

#include <cmath>
#include <stdexcept>

namespace engine {

std::string JsonTypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a bool";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        default: return "a number";
    }
}

bool LoadNumber(const Json& j, double& out, LoadContext& ctx) {
    if (!j.is_number()) {
        ctx.Error("expected a number, got " + JsonTypeName(j));
        return false;
    }
    out = j.get<double>();
    if (!std::isfinite(out)) {
        ctx.Error("number out of range");
        return false;
    }
    return true;
}

// Writes elements as it goes, so when a later one fails the earlier ones have already changed in
// `out`. Callers that need all or nothing load into a local array first.
bool LoadFloats(const Json& j, float* out, int n, LoadContext& ctx, std::string_view what) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        ctx.Error("expected " + std::string(what) + ", got " + j.dump());
        return false;
    }
    for (int i = 0; i < n; ++i) {
        double d;
        if (!LoadNumber(j[static_cast<std::size_t>(i)], d, ctx)) return false;
        // A finite double can still exceed float: 1e39 passes LoadNumber but is refused here,
        // before the cast.
        if (!NumberFits<float>(d)) { ctx.Error("number out of range, got " + j.dump()); return false; }
        out[i] = static_cast<float>(d);
    }
    return true;
}

bool FieldTraits<Vec3i>::Load(Vec3i& v, const Json& j, LoadContext& ctx) {
    float f[3];
    if (!LoadFloats(j, f, 3, ctx, "[x, y, z] whole numbers")) return false;
    for (int i = 0; i < 3; ++i) {
        if (f[i] != std::floor(f[i])) { ctx.Error("expected whole numbers, got " + j.dump()); return false; }
        // Whole is not enough: 2147483648 is one past the largest 32-bit int, and converting it
        // would be undefined.
        if (!NumberFits<int>(f[i])) { ctx.Error("number out of range, got " + j.dump()); return false; }
        v[i] = static_cast<int>(f[i]);
    }
    return true;
}

bool FieldTraits<Quat>::Load(Quat& v, const Json& j, LoadContext& ctx) {
    // The element count picks the form: three numbers are Euler degrees, and anything else must
    // pass as a four-number quaternion.
    if (j.is_array() && j.size() == 3) {
        Vec3 e;
        if (!LoadFloats(j, &e.x, 3, ctx, "Euler degrees [x, y, z]")) return false;
        v = math::Euler(e);
        return true;
    }
    float f[4];
    if (!LoadFloats(j, f, 4, ctx, "Euler degrees [x, y, z] or a quaternion [x, y, z, w]")) return false;
    // JSON puts w last, but the constructor takes it first.
    Quat q(f[3], f[0], f[1], f[2]);
    // Normalizing divides by the length, so a near-zero quaternion has to be refused beforehand.
    if (glm::length(q) < 1e-6f) { ctx.Error("quaternion has zero length"); return false; }
    v = glm::normalize(q);
    return true;
}

bool FieldTraits<Color>::Load(Color& v, const Json& j, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float ch[4] = {1, 1, 1, 1};
            bool ok = true;
            // Each step reads one digit pair after the '#'. For "#ff8000", i = 0, 2, 4 gives 255,
            // 128, 0, so 1.0, about 0.502 and 0.0; alpha keeps its preset 1.
            for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
                if (hi < 0 || lo < 0) { ok = false; break; }
                ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) { v = {ch[0], ch[1], ch[2], ch[3]}; return true; }
        }
        ctx.Error("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"");
        return false;
    }
    float f[4] = {1, 1, 1, 1};
    if (j.is_array() && j.size() == 3) {
        if (!LoadFloats(j, f, 3, ctx, "[r, g, b]")) return false;
    } else if (!LoadFloats(j, f, 4, ctx, "a colour [r, g, b], [r, g, b, a] or \"#rrggbb\"")) {
        return false;
    }
    v = {f[0], f[1], f[2], f[3]};
    return true;
}

TypeRegistry& TypeRegistry::Global() {
    static TypeRegistry registry;
    return registry;
}

TypeRegistry::~TypeRegistry() {
    // Runs before byName_ frees the descriptions, so the scene's table is not left pointing at
    // destroyed objects.
    for (auto& [name, type] : byName_) UnregisterComponentType(type.get());
}

void TypeRegistry::Add(std::unique_ptr<RegisteredType> t) {
    if (auto it = byName_.find(t->name); it != byName_.end()) {
        // Registering a type again (tests, several programs sharing a registration function)
        // keeps the first description, which live components may already point to.
        if (it->second->type == t->type) return;
        throw std::logic_error("component type name \"" + t->name + "\" is registered twice, for two different types");
    }
    // The map is keyed by name, so finding the same type under another name takes a full scan.
    // Both throws come before any change.
    for (const auto& [name, known] : byName_)
        if (known->type == t->type)
            throw std::logic_error("component type \"" + t->name + "\" is already registered as \"" + name + "\"");
    // Must precede the move, which empties `t`; the description itself stays at the same address.
    RegisterComponentType(t.get());
    byName_[t->name] = std::move(t);
}

const RegisteredType* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second.get();
}

const RegisteredType* TypeRegistry::Find(const std::type_info& type) const {
    // The downcast relies on the entry found being a RegisteredType, which is what Add puts in
    // that table.
    return static_cast<const RegisteredType*>(FindComponentType(std::type_index(type)));
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [n, t] : byName_) out.push_back(n);
    return out;
}

std::string ComponentTypeNameFor(const std::type_info& type) {
    const ComponentType* t = FindComponentType(std::type_index(type));
    // An unregistered type falls back to the implementation-defined RTTI name, so messages still
    // have something to print.
    return t ? t->name : std::string(type.name());
}

}  // namespace engine

/*
 * Keeps the table of named operations, calls them, and checks names as content loads. Load()
 * accepts only names already in the global table, so registration has to come before loading.
 */
#include "engine/ui/UiMethods.h"

namespace engine {

UiMethods& UiMethods::Global() {
    static UiMethods methods;
    return methods;
}

bool UiMethods::Invoke(std::string_view name, Object& target) const {
    auto it = methods_.find(std::string(name));
    // False means either an unknown name or a target without the component.
    return it != methods_.end() && it->second(target);
}

std::vector<std::string> UiMethods::Names() const {
    std::vector<std::string> out;
    for (auto& [name, fn] : methods_) out.push_back(name);
    return out;
}

bool FieldTraits<UiCall>::Load(UiCall& v, const Json& j, LoadContext& ctx) {
    if (!j.is_string()) {
        ctx.Error("expected \"ComponentType.Method\", got " + JsonTypeName(j));
        return false;
    }
    std::string name = j.get<std::string>();
    if (!UiMethods::Global().Has(name)) {
        std::string known;
        for (const std::string& n : UiMethods::Global().Names()) known += (known.empty() ? "" : ", ") + n;
        ctx.Error("no button operation named '" + name + "' is registered (known: " +
                  (known.empty() ? "none" : known) + ")");
        return false;
    }
    // Reached only for a known name; on failure v keeps its old value.
    v.name = std::move(name);
    return true;
}

}  // namespace engine

// The operations overlay buttons may call, by name.
//
// Model: content binds a button to "ComponentType.Method", a parameterless operation of a
// component on a target object. Each such operation is registered once, before content is
// loaded, with the component type's registered name:
//     engine::UiMethods::Global().Register<LevelCompleted>("LevelCompleted", "NextButton",
//                                                          &LevelCompleted::NextButton);
// Loading a binding to an unregistered name is an error at the binding's location, so a
// typo in content is caught by `flexfling validate`, not at the first click.
// Invoke() calls the operation on the first component of that type on the target object
// and reports false when there is none.
//
// Not here: arguments, return values, several targets per name.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Object.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UiMethods {
public:
    static UiMethods& Global();

    template <class T> void Register(const std::string& typeName, const std::string& method, void (T::*fn)()) {
        methods_[typeName + "." + method] = [fn](Object& o) {
            T* c = o.GetComponent<T>();
            if (!c) return false;
            (c->*fn)();
            return true;
        };
    }
    bool Has(std::string_view name) const { return methods_.count(std::string(name)) != 0; }
    bool Invoke(std::string_view name, Object& target) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, std::function<bool(Object&)>> methods_;
};

// A registered operation's name as a field: loading checks that it exists.
struct UiCall {
    std::string name;
    bool operator==(const UiCall&) const = default;
};

template <> struct FieldTraits<UiCall> {
    static bool Load(UiCall& v, const Json& j, LoadContext& ctx);
    static void Copy(UiCall& d, const UiCall& s, const RefRemap&) { d = s; }
};

}  // namespace engine

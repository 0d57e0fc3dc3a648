// Content loading for std::optional<T> fields: JSON null (or an absent field, which keeps the
// constructor's value) means "no value"; anything else loads as a T.
#pragma once

#include "engine/content/TypeRegistry.h"

#include <optional>

template <class T> struct engine::FieldTraits<std::optional<T>> {
    static bool Load(std::optional<T>& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return true;
        }
        T value{};
        if (!FieldTraits<T>::Load(value, j, ctx)) return false;
        v = std::move(value);
        return true;
    }
    static void Copy(std::optional<T>& d, const std::optional<T>& s, const RefRemap& r) {
        if (!s) {
            d.reset();
            return;
        }
        if (!d) d.emplace();
        FieldTraits<T>::Copy(*d, *s, r);
    }
};

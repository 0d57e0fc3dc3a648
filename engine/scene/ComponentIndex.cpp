#include "engine/scene/ComponentIndex.h"

#include "engine/scene/Component.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <typeindex>
#include <unordered_map>

namespace engine {
namespace detail {
namespace {

std::vector<KindTest>& Kinds() {
    static std::vector<KindTest> kinds;
    return kinds;
}

// Per dynamic type, per kind id: 0 not decided yet, 1 not that kind, 2 that kind.
std::unordered_map<std::type_index, std::vector<uint8_t>>& Answers() {
    static std::unordered_map<std::type_index, std::vector<uint8_t>> answers;
    return answers;
}

// The answers for c's dynamic type. The map's entries never move or go, so recent ones are
// also kept by the address of the type's name: hashing the whole name is most of a lookup,
// and every component that joins the world is looked up (a deck's fragments, hundreds in a
// frame).
std::vector<uint8_t>& AnswersFor(const Component& c) {
    struct Slot {
        const char* name = nullptr;
        std::vector<uint8_t>* answers = nullptr;
    };
    thread_local std::array<Slot, 64> cache;
    const std::type_info& type = typeid(c);
    const char* name = type.name();
    Slot& slot = cache[(reinterpret_cast<uintptr_t>(name) >> 3) % cache.size()];
    if (slot.name != name) slot = {name, &Answers()[std::type_index(type)]};
    return *slot.answers;
}

bool Decide(std::vector<uint8_t>& known, const Component& c, int kind) {
    if (known.size() <= std::size_t(kind)) known.resize(Kinds().size(), 0);
    uint8_t& answer = known[std::size_t(kind)];
    if (answer == 0) answer = Kinds()[std::size_t(kind)](c) ? 2 : 1;
    return answer == 2;
}

}  // namespace

int RegisterKind(KindTest test) {
    Kinds().push_back(test);
    return static_cast<int>(Kinds().size()) - 1;
}

bool IsKind(const Component& c, int kind) { return Decide(AnswersFor(c), c, kind); }

// Every kind of `kinds` that c is, with one lookup of its dynamic type.
template <class F> void ForEachKindOf(const Component& c, const std::vector<int>& kinds, F&& f) {
    std::vector<uint8_t>& known = AnswersFor(c);
    for (int kind : kinds)
        if (Decide(known, c, kind)) f(kind);
}

}  // namespace detail

const std::vector<Component*>& ComponentIndex::List(int kind, const std::vector<Component*>& all) {
    if (lists_.size() <= std::size_t(kind)) lists_.resize(std::size_t(kind) + 1);
    auto& list = lists_[std::size_t(kind)];
    if (!list) {
        list = std::make_unique<std::vector<Component*>>();
        for (Component* c : all)
            if (detail::IsKind(*c, kind)) list->push_back(c);
        kinds_.push_back(kind);
    }
    return *list;
}

void ComponentIndex::Add(Component& c) {
    if (kinds_.empty()) return;
    detail::ForEachKindOf(c, kinds_, [&](int kind) { lists_[std::size_t(kind)]->push_back(&c); });
}

void ComponentIndex::Compact() {
    for (int kind : kinds_) {
        auto& list = *lists_[std::size_t(kind)];
        list.erase(std::remove_if(list.begin(), list.end(), [](Component* c) { return c->destroyed(); }), list.end());
    }
}

}  // namespace engine

// SDictionary<K, V>: a keyed map that content can author, kept as an ordered list of pairs.
//
// The map itself offers the ordinary operations (lookup, membership, add, replace, remove,
// enumeration in insertion order). Beside it live the two members that content stores:
//   _list   the pairs as authored / shown, in order, each with an errorCode;
//   _error  set while _list holds a pair the map refused.
// Two hooks move data between them:
//   LoadFromList()  after the fields were loaded: rebuilds the map from _list. A pair with an
//                   empty key (only pointer keys can be empty) is marked "Null Key"; a pair
//                   whose key the map already holds is marked "Repeating Key" (the first pair
//                   of a key wins). Both set _error and the load goes on. An unexpected error
//                   (an exception from a key's hash or a copy) is written to the engine log as
//                   an error, sets _error and ends the load: later pairs are not added.
//                   _list is never reordered or shortened.
//   StoreToList()   before the fields are stored: with _error set, leaves _list untouched so
//                   the faulty pairs and their texts stay visible until fixed; otherwise
//                   rewrites _list from the map, every errorCode "".
// A content load builds the map again once the file's references are resolved, so values
// naming objects (handles) are in the map, not only in _list.
// In content files an SDictionary is a list of {"key": K, "value": V} objects; a Null Key or
// Repeating Key pair there is reported as a content warning: the file loads with the map
// built as above (`flexfling validate` lists the warning and fails).
// Copying (a template, an object) copies what StoreToList would write, with its references
// remapped, and rebuilds the map: entries added at run time reach the copy.
//
// Keys: enums, integers, strings, pointers and engine::Vec3i (grid cells).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/platform/Log.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace game {

// How a key type hashes and whether a value of it counts as empty ("Null Key").
template <class K, class = void> struct SDictionaryKey {
    static bool IsNull(const K& k) {
        if constexpr (std::is_pointer_v<K>) return k == nullptr;
        else { (void)k; return false; }
    }
    using Hash = std::hash<K>;
};

template <> struct SDictionaryKey<engine::Vec3i> {
    static bool IsNull(const engine::Vec3i&) { return false; }
    struct Hash {
        std::size_t operator()(const engine::Vec3i& v) const {
            uint64_t h = static_cast<uint32_t>(v.x);
            h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(v.y);
            h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(v.z);
            return static_cast<std::size_t>(h ^ (h >> 29));
        }
    };
};

template <class K, class V>
class SDictionary {
public:
    struct Pair {
        K key{};
        V value{};
        std::string errorCode;  // "" for a good pair, else "Null Key" or "Repeating Key"

        Pair() = default;
        Pair(K k, V v) : key(std::move(k)), value(std::move(v)) {}

        static void Describe(engine::TypeBuilder<Pair>& t) { t.Field("key", &Pair::key).Field("value", &Pair::value); }
    };

    static constexpr const char* kNullKey = "Null Key";
    static constexpr const char* kRepeatingKey = "Repeating Key";

    // ---- the map ----
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    bool ContainsKey(const K& key) const { return index_.count(key) != 0; }
    // The value under `key`, or null.
    V* Find(const K& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    const V* Find(const K& key) const { return const_cast<SDictionary*>(this)->Find(key); }
    bool TryGetValue(const K& key, V& out) const {
        const V* v = Find(key);
        if (v) out = *v;
        return v != nullptr;
    }
    // Adds key → value; false (and nothing changed) if the key is present.
    bool Add(const K& key, V value) {
        if (ContainsKey(key)) return false;
        index_.emplace(key, entries_.size());
        entries_.emplace_back(key, std::move(value));
        return true;
    }
    // The value under `key`, added default-constructed if absent.
    V& operator[](const K& key) {
        if (V* v = Find(key)) return *v;
        Add(key, V{});
        return entries_.back().second;
    }
    bool Remove(const K& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        std::size_t i = it->second;
        index_.erase(it);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        for (auto& [k, at] : index_)
            if (at > i) --at;
        return true;
    }
    void Clear() {
        entries_.clear();
        index_.clear();
    }
    // Insertion order.
    auto begin() const { return entries_.cbegin(); }
    auto end() const { return entries_.cend(); }

    // ---- the stored members and their hooks ----
    std::vector<Pair> _list;
    bool _error = false;

    void StoreToList() { _list = StoredList(); }
    // What StoreToList writes: the map's pairs in insertion order, or _list itself while it
    // is in error.
    std::vector<Pair> StoredList() const {
        if (_error) return _list;
        std::vector<Pair> out;
        out.reserve(entries_.size());
        for (const auto& [k, v] : entries_) out.emplace_back(k, v);
        return out;
    }

    void LoadFromList() {
        _error = false;
        Clear();
        try {
            for (Pair& p : _list) {
                p.errorCode.clear();
                if (SDictionaryKey<K>::IsNull(p.key)) {
                    p.errorCode = kNullKey;
                    _error = true;
                    continue;
                }
                if (ContainsKey(p.key)) {
                    p.errorCode = kRepeatingKey;
                    _error = true;
                    continue;
                }
                Add(p.key, p.value);
            }
        } catch (const std::exception& e) {
            _error = true;
            engine::Log::Error(e.what());
        }
    }

private:
    std::vector<std::pair<K, V>> entries_;
    std::unordered_map<K, std::size_t, typename SDictionaryKey<K>::Hash> index_;
};

}  // namespace game

template <class K, class V> struct engine::FieldTraits<game::SDictionary<K, V>> {
    using Map = game::SDictionary<K, V>;
    using PairList = std::vector<typename Map::Pair>;

    // A Null Key or Repeating Key pair is a warning: the map plays on without it.
    static bool Load(Map& m, const Json& j, LoadContext& ctx) {
        if (!FieldTraits<PairList>::Load(m._list, j, ctx)) return false;
        m.LoadFromList();
        // Values that name objects are filled in once the file's references resolve; the map
        // is built again then, so it holds them too (keys are never references).
        ctx.AfterReferences([&m] { m.LoadFromList(); });
        bool marked = false;
        for (std::size_t i = 0; i < m._list.size(); ++i) {
            const std::string& code = m._list[i].errorCode;
            if (code.empty()) continue;
            FieldScope scope(ctx, "[" + std::to_string(i) + "]");
            ctx.Warning(code + (code == Map::kRepeatingKey ? " (an earlier pair has the same key; the first one is used)"
                                                           : " (the pair is left out)"));
            marked = true;
        }
        if (m._error && !marked) {
            ctx.Error("the map could not be built from its pairs (see the log)");
            return false;
        }
        return true;
    }
    // The copy is built from what a store would write, so entries added at run time are kept.
    static void Copy(Map& d, const Map& s, const RefRemap& r) {
        FieldTraits<PairList>::Copy(d._list, s.StoredList(), r);
        d.LoadFromList();
    }
};

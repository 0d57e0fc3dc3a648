/*
 * Draws numbers from one global 256-bit state: a seed is stretched into four words, Next steps
 * them, and the public functions convert its result. Each draw advances the shared state, so the
 * order of calls decides who gets which number.
 */
#include "engine/platform/Random.h"

#include <algorithm>

namespace engine {

namespace {

struct Generator {
    uint64_t s[4];

    static uint64_t SplitMix(uint64_t& x) {
        uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    void Seed(uint64_t seed) {
        // SplitMix advances seed by reference, so the four words differ and even seed 0 avoids the
        // all-zero state, from which Next would return only zeros.
        for (auto& word : s) word = SplitMix(seed);
    }
    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t Next() {
        const uint64_t result = Rotl(s[1] * 5, 7) * 9;
        const uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }
};

Generator& Global() {
    static Generator g = [] {
        Generator gen{};
        gen.Seed(1);
        return gen;
    }();
    return g;
}

constexpr uint32_t kValueSteps = (1u << 24) - 1;  // every step is exactly representable in float

}  // namespace

void Random::Seed(uint64_t seed) { Global().Seed(seed); }

uint64_t Random::Bits() { return Global().Next(); }

float Random::Value() {
    const uint32_t k = static_cast<uint32_t>(Global().Next() >> 40);  // 0 .. 2^24 - 1
    return static_cast<float>(k) / static_cast<float>(kValueSteps);
}

float Random::Range(float min, float max) {
    const float t = Value();
    // Adding max - min to min can miss max by rounding, so this end is returned directly.
    if (t == 1.0f) return max;
    // Rounding may step one ulp past an end; the clamp keeps the promise of the bounds.
    const float v = min + (max - min) * t;
    return min <= max ? std::clamp(v, min, max) : std::clamp(v, max, min);
}

int Random::Range(int min, int max) {
    // Also keeps span at least 1, so the modulo never divides by zero.
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    // Rejection keeps every value equally likely: drop the top partial block of 2^64.
    const uint64_t limit = ~uint64_t{0} - (~uint64_t{0} % span);
    // With span 10, limit is 2^64 - 6, a multiple of 10, so each remainder is equally frequent
    // below it.
    uint64_t r;
    do r = Global().Next();
    while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

}  // namespace engine

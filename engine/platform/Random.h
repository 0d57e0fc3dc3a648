// The game's one random generator.
//
// Model: a single process-wide generator (xoshiro256**, seeded through splitmix64), so a run
// is reproducible from its seed: `flexfling sim --seed N` seeds it before the scene loads and
// every draw after that is fixed. The conversions to floats and ranges are our own integer
// arithmetic, not the standard library's distributions, so the same seed gives the same values
// with any compiler and on any CPU.
//   Random::Seed(42);
//   float v = Random::Value();          // uniform in [0, 1], both ends included
//   float x = Random::Range(-2.0f, 2.0f);
//   int i = Random::Range(0, count);    // [0, count): an index
// Everything runs on the main thread; the generator is not locked.
//
// Not here: per-object generators, secure randomness (the device id uses the OS for that).
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    // Restarts the sequence. Until the first Seed the generator behaves as if seeded with 1.
    static void Seed(uint64_t seed);
    // One of the 2^24 values k / (2^24 - 1), k = 0 .. 2^24 - 1, all equally likely: 0 and 1
    // both occur.
    static float Value();
    // min + (max - min) * Value(), exact at both ends; the order of min and max is free.
    static float Range(float min, float max);
    // Uniform whole number in [min, max); min itself when max <= min.
    static int Range(int min, int max);
    // 64 raw bits.
    static uint64_t Bits();
};

}  // namespace engine

// Exponential back-off with jitter, for retrying an upload that failed.
//
// Model: the n-th consecutive failure (n = 0, 1, ...) waits a delay drawn uniformly from
// [d/2, d], where d = min(maxSeconds, initialSeconds * multiplier^n) ("equal jitter"): the
// wait grows geometrically up to a ceiling, never drops below half of it, and clients that
// failed together spread out instead of retrying in lock step. A success resets the count.
// The generator is the object's own (seeded from the OS unless a seed is given), so it never
// touches the game's seeded random sequence and may live on any one thread.
//
// Not here: sleeping (the caller waits), per-error policies, server retry hints.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

struct BackoffSettings {
    double initialSeconds = 2.0;
    double maxSeconds = 300.0;
    double multiplier = 2.0;  // >= 1
};

class Backoff {
public:
    // seed 0: seeded from the operating system.
    explicit Backoff(BackoffSettings settings, uint64_t seed = 0);

    // The delay, in seconds, before the next attempt after one more failure.
    double Next();
    // After a success: the next failure waits about initialSeconds again.
    void Reset() { failures_ = 0; }
    int failures() const { return failures_; }
    // The ceiling d of the next delay (before jitter).
    double Ceiling() const;

private:
    BackoffSettings settings_;
    std::mt19937_64 random_;
    int failures_ = 0;
};

}  // namespace engine

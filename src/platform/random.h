// random.h: the engine's seedable random source.
//
// Game code draws every random number from the engine's Random (blink intervals, random texts,
// particle spread), so a test that seeds it sees the same sequence on every run. The headless engine
// seeds it with a fixed value; the desktop engine seeds it from the clock at start-up.
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <random>

namespace Quillmoth {

class Random {
public:
    explicit Random(uint64_t seed = 5489u) : m_Engine(seed) {}

    void Seed(uint64_t seed) { m_Engine.seed(seed); }
    // A float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive) {
        if (!(minInclusive < maxInclusive)) return minInclusive;
        return std::uniform_real_distribution<float>(minInclusive, maxInclusive)(m_Engine);
    }
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive + 1) return minInclusive;
        return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(m_Engine);
    }
    // A float in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }

private:
    std::mt19937_64 m_Engine;  // the generator; 64-bit so that seeds from epoch times fit
};

}  // namespace Quillmoth

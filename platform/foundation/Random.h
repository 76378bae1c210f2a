#pragma once

#include <cstdint>
#include <memory>

namespace pf {

// Where raw 32-bit random words come from. The program uses the system's
// generator; tests put a seeded or scripted one in its place.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual uint32_t next() = 0;
};

// The process's random numbers, with the two classic entry points.
class Random {
public:
    static uint32_t arc4random();
    // Uniform in [0, upperBound) without modulo bias; 0 when the bound is below 2.
    static uint32_t arc4random_uniform(uint32_t upperBound);

    // Deterministic sequence from now on (the same seed gives the same numbers).
    static void seedForTesting(uint64_t seed);
    static void setSourceForTesting(std::unique_ptr<RandomSource> source);
    // Back to glibc's arc4random.
    static void useSystemSource();

    // The rejection rule itself, on any source.
    static uint32_t uniform(RandomSource& source, uint32_t upperBound);
};

} // namespace pf

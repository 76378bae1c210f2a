#include "platform/foundation/Random.h"

#include <cstdlib>
#include <mutex>
#include <random>

namespace pf {

namespace {

class SystemRandomSource final : public RandomSource {
public:
    uint32_t next() override { return ::arc4random(); }
};

class SeededRandomSource final : public RandomSource {
public:
    explicit SeededRandomSource(uint64_t seed) : engine_(seed) {}
    // The upper half of a 64-bit Mersenne twister word: fixed by the standard, so a
    // seed means the same numbers on every machine.
    uint32_t next() override { return static_cast<uint32_t>(engine_() >> 32); }

private:
    std::mt19937_64 engine_;
};

struct RandomState {
    std::mutex mutex;
    std::unique_ptr<RandomSource> source = std::make_unique<SystemRandomSource>();
};

RandomState& state() {
    static RandomState instance;
    return instance;
}

} // namespace

uint32_t Random::arc4random() {
    RandomState& s = state();
    std::lock_guard lock(s.mutex);
    return s.source->next();
}

uint32_t Random::arc4random_uniform(uint32_t upperBound) {
    RandomState& s = state();
    std::lock_guard lock(s.mutex);
    return uniform(*s.source, upperBound);
}

uint32_t Random::uniform(RandomSource& source, uint32_t upperBound) {
    if (upperBound < 2) {
        return 0;
    }
    // 2^32 mod upperBound: the words below it would give the low residues one
    // extra chance, so they are drawn again. The rest is a whole number of cycles.
    const uint32_t threshold = static_cast<uint32_t>(-upperBound) % upperBound;
    for (;;) {
        const uint32_t word = source.next();
        if (word >= threshold) {
            return word % upperBound;
        }
    }
}

void Random::seedForTesting(uint64_t seed) {
    setSourceForTesting(std::make_unique<SeededRandomSource>(seed));
}

void Random::setSourceForTesting(std::unique_ptr<RandomSource> source) {
    RandomState& s = state();
    std::lock_guard lock(s.mutex);
    s.source = source ? std::move(source) : std::make_unique<SystemRandomSource>();
}

void Random::useSystemSource() {
    setSourceForTesting(nullptr);
}

} // namespace pf

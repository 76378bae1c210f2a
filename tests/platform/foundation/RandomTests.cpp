#include "platform/foundation/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace {

// Hands out a scripted list of words and counts how many were drawn.
class ScriptedSource final : public pf::RandomSource {
public:
    explicit ScriptedSource(std::deque<uint32_t> words) : words_(std::move(words)) {}
    uint32_t next() override {
        ++drawn;
        if (words_.empty()) {
            ADD_FAILURE() << "source drawn more often than scripted";
            return 0;
        }
        const uint32_t word = words_.front();
        words_.pop_front();
        return word;
    }
    int drawn = 0;

private:
    std::deque<uint32_t> words_;
};

class RandomTest : public ::testing::Test {
protected:
    void TearDown() override { pf::Random::useSystemSource(); }
};

TEST_F(RandomTest, BoundsBelowTwoGiveZeroWithoutDrawing) {
    ScriptedSource source({});
    EXPECT_EQ(pf::Random::uniform(source, 0), 0u);
    EXPECT_EQ(pf::Random::uniform(source, 1), 0u);
    EXPECT_EQ(source.drawn, 0);
}

// The words below 2^32 mod bound are the surplus that modulo would hand to the
// low residues; they must be drawn again, and the word right at it accepted.
TEST_F(RandomTest, WordsBelowTheSurplusAreRedrawn) {
    const std::vector<uint32_t> bounds = {2, 3, 6, 7, 100, 1000000007u, 0x80000001u, 0xFFFFFFFFu};
    for (const uint32_t bound : bounds) {
        SCOPED_TRACE(bound);
        const auto surplus = static_cast<uint32_t>((uint64_t{1} << 32) % bound);
        // The accepted words make whole cycles of residues: that is what removes the bias.
        EXPECT_EQ(((uint64_t{1} << 32) - surplus) % bound, 0u);
        if (surplus == 0) {
            ScriptedSource source({0});
            EXPECT_EQ(pf::Random::uniform(source, bound), 0u);
            EXPECT_EQ(source.drawn, 1);
            continue;
        }
        ScriptedSource source({0, surplus - 1, surplus, 0xFFFFFFFFu});
        EXPECT_EQ(pf::Random::uniform(source, bound), surplus % bound);
        EXPECT_EQ(source.drawn, 3);
        EXPECT_EQ(pf::Random::uniform(source, bound), 0xFFFFFFFFu % bound);
    }
}

TEST_F(RandomTest, SmallBoundSkipsTheBiasedWordsOfAHostileSource) {
    // 2^32 mod 6 = 4: a source that keeps offering 0..3 would make 0..3 likelier
    // than 4 and 5 under plain modulo.
    ScriptedSource source({0, 1, 2, 3, 0, 1, 2, 3, 5, 3, 10});
    EXPECT_EQ(pf::Random::uniform(source, 6), 5u);
    EXPECT_EQ(pf::Random::uniform(source, 6), 4u);
    EXPECT_EQ(source.drawn, 11);
}

// With bound 3 * 2^30, plain modulo would put half the results below 2^30
// instead of a third: a real generator shows the difference plainly.
TEST_F(RandomTest, LargeBoundIsUniformOverAGoodGenerator) {
    class EngineSource final : public pf::RandomSource {
    public:
        uint32_t next() override { return static_cast<uint32_t>(engine_()); }

    private:
        std::mt19937 engine_{12345};
    } source;
    const uint32_t bound = 0xC0000000u;
    const int draws = 30000;
    int low = 0;
    for (int i = 0; i < draws; ++i) {
        const uint32_t value = pf::Random::uniform(source, bound);
        ASSERT_LT(value, bound);
        low += value < 0x40000000u ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<double>(low) / draws, 1.0 / 3.0, 0.02);
}

TEST_F(RandomTest, SmallBoundCoversEveryValueEvenly) {
    pf::Random::seedForTesting(7);
    std::vector<int> counts(6, 0);
    for (int i = 0; i < 60000; ++i) {
        const uint32_t value = pf::Random::arc4random_uniform(6);
        ASSERT_LT(value, 6u);
        ++counts[value];
    }
    for (const int count : counts) {
        EXPECT_NEAR(count, 10000, 400);
    }
}

TEST_F(RandomTest, SameSeedGivesSameSequence) {
    auto sequence = [] {
        std::vector<uint32_t> values;
        for (int i = 0; i < 20; ++i) {
            values.push_back(pf::Random::arc4random());
            values.push_back(pf::Random::arc4random_uniform(6));
        }
        return values;
    };
    pf::Random::seedForTesting(42);
    const auto first = sequence();
    pf::Random::seedForTesting(42);
    EXPECT_EQ(sequence(), first);
    pf::Random::seedForTesting(43);
    EXPECT_NE(sequence(), first);
}

TEST_F(RandomTest, SystemSourceIsBackAfterSeeding) {
    pf::Random::seedForTesting(42);
    const uint32_t seeded = pf::Random::arc4random();
    pf::Random::useSystemSource();
    // Two system words equal to each other and to the seeded one: one in 2^64.
    const uint32_t a = pf::Random::arc4random();
    const uint32_t b = pf::Random::arc4random();
    EXPECT_FALSE(a == seeded && b == seeded);
    EXPECT_LT(pf::Random::arc4random_uniform(6), 6u);
}

} // namespace

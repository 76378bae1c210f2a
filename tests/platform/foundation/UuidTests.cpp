/*
 * Checks pf::makeUuidString against the canonical upper-case version 4 form, that it repeats under
 * a fixed seed, and that its version and variant digits are forced whatever words the random
 * source gives. The fixture puts the system source back after each test so that a seeded or
 * constant source never reaches a later test.
 */
#include "platform/foundation/Uuid.h"

#include "platform/foundation/Random.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

class UuidTest : public ::testing::Test {
protected:
    void TearDown() override { pf::Random::useSystemSource(); }
};

TEST_F(UuidTest, CanonicalUpperCaseVersionFourWithVariantBits) {
    // The third group must start with 4 and the fourth with 8, 9, A or B, the variant bits 10.
    const std::regex canonical(
        "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string uuid = pf::makeUuidString();
        EXPECT_TRUE(std::regex_match(uuid, canonical)) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST_F(UuidTest, SeededRandomGivesRepeatableIdentifiers) {
    pf::Random::seedForTesting(5);
    const std::string first = pf::makeUuidString();
    pf::Random::seedForTesting(5);
    EXPECT_EQ(pf::makeUuidString(), first);
}

TEST_F(UuidTest, VersionAndVariantOverrideWhateverTheSourceGives) {
    class Constant final : public pf::RandomSource {
    public:
        explicit Constant(uint32_t w) : word(w) {}
        uint32_t next() override { return word; }
        uint32_t word;
    };
    pf::Random::setSourceForTesting(std::make_unique<Constant>(0xFFFFFFFFu));
    // With all-ones words, only the version digit 4 and the variant nibble 1011 (B) differ from F.
    EXPECT_EQ(pf::makeUuidString(), "FFFFFFFF-FFFF-4FFF-BFFF-FFFFFFFFFFFF");
    pf::Random::setSourceForTesting(std::make_unique<Constant>(0));
    // With all-zero words, the version becomes 4 and the variant nibble becomes 1000 (8).
    EXPECT_EQ(pf::makeUuidString(), "00000000-0000-4000-8000-000000000000");
}

} // namespace

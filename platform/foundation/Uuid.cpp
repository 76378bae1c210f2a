#include "platform/foundation/Uuid.h"

#include "platform/foundation/Random.h"

#include <array>
#include <cstdint>

namespace pf {

// Builds a random version-4 UUID from four 32-bit draws of Random and formats it as 8-4-4-4-12
// upper-case hex digits.
std::string makeUuidString() {
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 4) {
        // Each draw fills four bytes, lowest byte first.
        const uint32_t word = Random::arc4random();
        for (size_t j = 0; j < 4; ++j) {
            bytes[i + j] = static_cast<uint8_t>(word >> (8 * j));
        }
    }
    // Only the high nibble of byte 6 and the top two bits of byte 8 are overwritten; the other 122
    // bits stay random.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // variant 10xx

    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give the 36-character layout: 32 digits and 4
        // hyphens.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text.push_back('-');
        }
        text.push_back(hexDigits[bytes[i] >> 4]);
        text.push_back(hexDigits[bytes[i] & 0x0F]);
    }
    return text;
}

} // namespace pf

/*
 * Writes a URL host one byte at a time: letters, digits and the listed marks pass through
 * unchanged, and every other byte becomes "%" and two upper-case hex digits.
 */
#include "platform/foundation/UrlEncoding.h"

#include <cstring>

namespace pf {

namespace {

bool isHostAllowed(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    static constexpr char others[] = "-._~!$&'()*+,;=:[]";
    // strchr would also find the string's terminating NUL, so a zero byte is excluded first and
    // gets encoded.
    return c != '\0' && std::strchr(others, c) != nullptr;
}

} // namespace

std::string percentEncodeHost(const std::string& text) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (isHostAllowed(c)) {
            encoded.push_back(ch);
        } else {
            encoded.push_back('%');
            // The high nibble goes first: a space (0x20) becomes "%20", and the UTF-8 byte 0xC3
            // becomes "%C3".
            encoded.push_back(hexDigits[c >> 4]);
            encoded.push_back(hexDigits[c & 0x0F]);
        }
    }
    return encoded;
}

} // namespace pf

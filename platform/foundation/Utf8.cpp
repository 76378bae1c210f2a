/*
 * Checks, repairs and converts UTF-8 text. utf8SequenceLength is the single decoder of a UTF-8
 * sequence. isValidUtf8, isXmlText and repairedUtf8 each walk the bytes by the lengths it returns,
 * and stop or substitute where it returns 0. isXmlCharacter adds XML's rules to a sequence already
 * found well-formed. The UTF-16 functions read big-endian code units two bytes at a time; for text
 * with no unpaired surrogate, the length function counts exactly the bytes utf8FromUtf16BigEndian
 * writes.
 */
#include "platform/foundation/Utf8.h"

#include <cstdint>

namespace pf {

// The lead byte fixes the length. For leads that could otherwise encode an overlong form, a
// surrogate or a code point past U+10FFFF, the range of the second byte is narrowed: after E0 it
// must be A0..BF, after ED 80..9F, after F0 90..BF, after F4 80..8F. C0, C1 and F5..FF are never
// leads. Bounds are checked before any byte past `i` is read; `i` itself must lie inside `s`.
size_t utf8SequenceLength(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
    } else {
        return 0;
    }
    if (i + length > s.size()) {
        return 0;
    }
    if (byte(i + 1) < low || byte(i + 1) > high) {
        return 0;
    }
    for (size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) {
            return 0;
        }
    }
    return length;
}

bool isXmlCharacter(std::string_view s, size_t i, size_t length) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    // A one-byte sequence is ASCII, and of it only C0 controls other than tab, LF and CR are
    // refused, so DEL (0x7F) passes; a longer sequence is refused only for EF BF BE and EF BF BF.
    if (length == 1) {
        const unsigned char c = byte(i);
        return c >= 0x20 || c == '\t' || c == '\n' || c == '\r';
    }
    // U+FFFE and U+FFFF: EF BF BE, EF BF BF.
    return !(length == 3 && byte(i) == 0xEF && byte(i + 1) == 0xBF && byte(i + 2) >= 0xBE);
}

bool isXmlText(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // Printable ASCII skips the decoder. Bytes below 0x20 and all non-ASCII bytes go through
        // it, so a control byte reaches isXmlCharacter as a one-byte sequence.
        if (c >= 0x20 && c < 0x80) {
            ++i;
            continue;
        }
        const size_t length = utf8SequenceLength(bytes, i);
        if (length == 0 || !isXmlCharacter(bytes, i, length)) {
            return false;
        }
        i += length;
    }
    return true;
}

bool isValidUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = utf8SequenceLength(bytes, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string repairedUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    // Each refusal advances one byte, so every byte outside a well-formed sequence becomes its own
    // U+FFFD. A truncated E2 82 at the end yields two, since 82 cannot start a sequence either.
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = utf8SequenceLength(bytes, i);
        if (length == 0) {
            text += "\xEF\xBF\xBD";
            ++i;
        } else {
            text.append(bytes.substr(i, length));
            i += length;
        }
    }
    return text;
}

void appendUtf8(std::string& out, char32_t c) {
    // Example: U+00E9 gives C0|(0xE9>>6) = C3, then 80|(0xE9&3F) = A9.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::optional<size_t> utf8LengthOfUtf16BigEndian(std::string_view bytes) {
    auto unit = [bytes](size_t at) {
        return static_cast<char32_t>(static_cast<uint8_t>(bytes[at]) << 8 |
                                     static_cast<uint8_t>(bytes[at + 1]));
    };
    size_t length = 0;
    // A trailing odd byte is ignored. A high surrogate must be followed by a low one inside the
    // bytes; the pair counts 4 and the loop skips its second unit. Example: 00 41 D8 3D DE 00
    // gives 1 + 4 = 5.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 3 >= bytes.size() || unit(i + 2) < 0xDC00 || unit(i + 2) > 0xDFFF)
                return std::nullopt;
            length += 4;
            i += 2;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return std::nullopt;
        } else {
            length += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        }
    }
    return length;
}

std::string utf8FromUtf16BigEndian(std::string_view bytes) {
    auto unit = [bytes](size_t at) {
        return static_cast<char32_t>(static_cast<uint8_t>(bytes[at]) << 8 |
                                     static_cast<uint8_t>(bytes[at + 1]));
    };
    std::string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
            unit(i + 2) <= 0xDFFF) {
            // Example: D8 3D DE 00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(text, c);
    }
    return text;
}

} // namespace pf

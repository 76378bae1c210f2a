#include "platform/foundation/PlistIntegers.h"

#include "platform/foundation/BinaryPlistTable.h"
#include "platform/foundation/PlistXmlWriter.h"
#include "platform/foundation/Utf8.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace pf::PlistIntegers {

namespace {

// The key and a four-byte index make 14 bytes: a binary data object of that
// size fits in the 17 bytes of the 16-byte integer it replaces.
constexpr size_t kKeySize = 10;
constexpr size_t kMarkerSize = kKeySize + 4;
using MarkerKey = std::array<uint8_t, kKeySize>;

const MarkerKey& markerKey() {
    static const MarkerKey key = [] {
        MarkerKey made{};
        ::arc4random_buf(made.data(), made.size());
        return made;
    }();
    return key;
}

std::array<uint8_t, kMarkerSize> markerBytes(size_t index) {
    std::array<uint8_t, kMarkerSize> marker{};
    std::memcpy(marker.data(), markerKey().data(), kKeySize);
    for (size_t k = 0; k < 4; ++k)
        marker[kKeySize + k] = static_cast<uint8_t>(index >> (24 - 8 * k));
    return marker;
}

bool startsWith(std::string_view text, size_t at, std::string_view prefix) {
    return text.substr(at, prefix.size()) == prefix;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The magnitude of decimal digits, nullopt beyond 64 bits.
std::optional<uint64_t> magnitude(std::string_view digits) {
    uint64_t value = 0;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    for (char c : digits) {
        const auto digit = static_cast<uint64_t>(c - '0');
        if (value > (kMax - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Written as libplist reads it right: "0", or digits without a leading zero,
// with an optional "-", within 64 bits.
bool isCanonical(std::string_view text) {
    std::string_view digits = text;
    const bool negative = digits.starts_with('-');
    if (negative)
        digits.remove_prefix(1);
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0'))
        return false;
    for (char c : digits)
        if (!isDigit(c))
            return false;
    const std::optional<uint64_t> value = magnitude(digits);
    constexpr uint64_t kLargest = std::numeric_limits<int64_t>::max();
    return value && *value <= kLargest + (negative ? 1 : 0);
}

// The text a reference between "&" and ";" stands for; nullopt when it is none.
std::optional<std::string> referenced(std::string_view name) {
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [entity, c] : kNamed)
        if (name == entity)
            return std::string(1, c);
    if (!name.starts_with('#') || name.size() < 2)
        return std::nullopt;
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    uint32_t code = 0;
    for (char c : digits) {
        int digit = -1;
        if (isDigit(c))
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
    }
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    std::string text;
    appendUtf8(text, code);
    return text;
}

struct Content {
    std::string text;  // after the XML's own decoding
    bool plain = true; // no reference, comment or CDATA: libplist sees the text as it is
    size_t end = 0;    // just past the closing tag
};

// An <integer> element's content from just after its start tag; nullopt when it
// holds an element or instruction (libplist refuses the document) or is cut short.
std::optional<Content> contentOf(std::string_view text, size_t at) {
    Content content;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '&') {
            const size_t semicolon = text.find(';', at);
            std::optional<std::string> decoded;
            if (semicolon != std::string_view::npos && semicolon - at <= 12)
                decoded = referenced(text.substr(at + 1, semicolon - at - 1));
            content.plain = false;
            if (decoded) {
                content.text += *decoded;
                at = semicolon + 1;
            } else {
                content.text += c; // a stray "&" makes no number
                ++at;
            }
        } else if (c != '<') {
            content.text += c;
            ++at;
        } else if (startsWith(text, at, "</integer")) {
            size_t close = at + 9;
            while (close < text.size() && isSpace(text[close]))
                ++close;
            if (close == text.size() || text[close] != '>')
                return std::nullopt;
            content.end = close + 1;
            return content;
        } else if (startsWith(text, at, "<!--")) {
            const size_t end = text.find("-->", at + 4);
            if (end == std::string_view::npos)
                return std::nullopt;
            content.plain = false;
            at = end + 3;
        } else if (startsWith(text, at, "<![CDATA[")) {
            const size_t end = text.find("]]>", at + 9);
            if (end == std::string_view::npos)
                return std::nullopt;
            content.text.append(text.substr(at + 9, end - at - 9));
            content.plain = false;
            at = end + 3;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The '>' that ends the tag begun before `at`, past quoted attribute values.
size_t tagEnd(std::string_view text, size_t at) {
    char quote = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (quote) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return at;
        }
    }
    return std::string_view::npos;
}

std::string markerElement(size_t index) {
    const auto marker = markerBytes(index);
    std::string element;
    PlistXml::appendValue(element, PlistValue::data(PlistData(marker.begin(), marker.end())), 0);
    return element;
}

__extension__ typedef unsigned __int128 UInt128;

// A 16-byte integer (two's complement) beyond 64 bits, in decimal.
std::string decimal(uint64_t high, uint64_t low) {
    const bool negative = (high >> 63) != 0;
    UInt128 value = static_cast<UInt128>(high) << 64 | low;
    if (negative)
        value = ~value + 1;
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    } while (value != 0);
    return (negative ? "-" : "") + digits;
}

} // namespace

PlistValue integerFromText(std::string text) {
    std::string_view digits = text;
    const bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+'))
        digits.remove_prefix(1);
    bool allDigits = !digits.empty();
    for (char c : digits)
        allDigits = allDigits && isDigit(c);
    if (!allDigits)
        return PlistValue::malformedInteger(std::move(text));
    const std::optional<uint64_t> value = magnitude(digits);
    constexpr uint64_t kLargest = std::numeric_limits<int64_t>::max();
    if (!value || *value > kLargest + (negative ? 1 : 0))
        return *PlistValue::outOfRangeInteger(std::move(text));
    return negative ? PlistValue(static_cast<int64_t>(0 - *value))
                    : PlistValue(static_cast<int64_t>(*value));
}

std::optional<Marked> markXml(const std::vector<uint8_t>& bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::optional<Marked> marked;
    size_t copied = 0; // bytes of `text` already in marked->bytes
    for (size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i + 1)) {
        if (startsWith(text, i, "<!--")) {
            i = text.find("-->", i);
        } else if (startsWith(text, i, "<![CDATA[")) {
            i = text.find("]]>", i);
        } else if (startsWith(text, i, "<integer") && i + 8 < text.size() &&
                   (isSpace(text[i + 8]) || text[i + 8] == '>' || text[i + 8] == '/')) {
            const size_t open = tagEnd(text, i + 8);
            if (open == std::string_view::npos)
                break;
            std::optional<Content> content;
            if (text[open - 1] == '/') {
                content.emplace(); // <integer/>: no text, no number
                content->plain = false;
                content->end = open + 1;
            } else {
                content = contentOf(text, open + 1);
            }
            if (!content)
                continue; // left to libplist, which refuses such a document
            if (content->plain && isCanonical(content->text)) {
                i = content->end - 1;
                continue;
            }
            if (!marked)
                marked.emplace();
            marked->bytes.insert(marked->bytes.end(), bytes.begin() + static_cast<long>(copied),
                                 bytes.begin() + static_cast<long>(i));
            const std::string element = markerElement(marked->values.size());
            marked->bytes.insert(marked->bytes.end(), element.begin(), element.end());
            marked->values.push_back(integerFromText(std::move(content->text)));
            copied = content->end;
            i = content->end - 1;
        }
        if (i == std::string_view::npos)
            break;
    }
    if (marked)
        marked->bytes.insert(marked->bytes.end(), bytes.begin() + static_cast<long>(copied),
                             bytes.end());
    return marked;
}

std::optional<Marked> markBinary(const std::vector<uint8_t>& bytes) {
    constexpr size_t kWideInteger = 17;
    const std::optional<BinaryPlistTable> table = BinaryPlistTable::read(bytes);
    if (!table)
        return std::nullopt;
    const uint64_t tableOffset = table->tableOffset();
    std::optional<Marked> marked;
    for (uint64_t object = 0; object < table->count(); ++object) {
        const uint64_t offset = table->rawOffsetOf(bytes, object);
        const std::vector<uint8_t>& current = marked ? marked->bytes : bytes;
        if (offset < BinaryPlistTable::kHeader || offset >= tableOffset ||
            tableOffset - offset < kWideInteger || current[offset] != 0x14)
            continue;
        if (!marked)
            marked.emplace(Marked{bytes, {}});
        std::vector<uint8_t>& patched = marked->bytes;
        const uint64_t high = readBigEndian(patched, offset + 1, 8);
        const uint64_t low = readBigEndian(patched, offset + 9, 8);
        constexpr uint64_t kSignBit = uint64_t(1) << 63;
        if ((high == 0 && low < kSignBit) || (high == ~uint64_t(0) && low >= kSignBit)) {
            // Fits: an 8-byte integer, which libplist reads as signed.
            patched[offset] = 0x13;
            std::memmove(&patched[offset + 1], &patched[offset + 9], 8);
            continue;
        }
        const auto marker = markerBytes(marked->values.size());
        patched[offset] = 0x40 | kMarkerSize; // data of 14 bytes
        std::memcpy(&patched[offset + 1], marker.data(), marker.size());
        marked->values.push_back(*PlistValue::outOfRangeInteger(decimal(high, low)));
    }
    return marked;
}

const PlistValue* valueForMarker(const Marked& marked, const uint8_t* data, size_t length) {
    if (length != kMarkerSize || std::memcmp(data, markerKey().data(), kKeySize) != 0)
        return nullptr;
    size_t index = 0;
    for (size_t k = kKeySize; k < length; ++k)
        index = index << 8 | data[k];
    return index < marked.values.size() ? &marked.values[index] : nullptr;
}

} // namespace pf::PlistIntegers

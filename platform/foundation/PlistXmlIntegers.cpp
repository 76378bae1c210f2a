/*
 * Copies an XML property list while swapping each <integer> whose value needs more than 64 bits
 * for a <data> marker, and later maps a marker's bytes back to the digits as written.
 * markOutOfRange scans the raw text, judges each integer with outOfRangeDigits and builds each
 * replacement with markerElement; digitsForMarker resolves one marker against the same Marked.
 * Both sides depend on markerKey, which stays fixed for the life of the process, so a marker only
 * resolves in the process that made it.
 */
#include "platform/foundation/PlistXmlIntegers.h"

#include "platform/foundation/PlistValue.h"
#include "platform/foundation/PlistXmlWriter.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace pf::PlistXmlIntegers {

namespace {

constexpr size_t kKeySize = 16;
using MarkerKey = std::array<uint8_t, kKeySize>;

const MarkerKey& markerKey() {
    // Filled on the first call; every later marker and check in the process uses these same 16
    // bytes.
    static const MarkerKey key = [] {
        MarkerKey made{};
        ::arc4random_buf(made.data(), made.size());
        return made;
    }();
    return key;
}

bool startsWith(std::string_view text, size_t at, std::string_view prefix) {
    return text.substr(at, prefix.size()) == prefix;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The integer as libplist would read it (optional "-", then strtoull's base
// 0), when it does not fit in 64 bits; nullopt when it fits or is no number.
std::optional<std::string> outOfRangeDigits(std::string_view content) {
    size_t at = 0;
    while (at < content.size() && isSpace(content[at]))
        ++at;
    // A '-' may be followed by white space before the digits; the sign is kept apart so only the
    // magnitude goes to strtoull.
    const bool negative = at < content.size() && content[at] == '-';
    if (negative) {
        ++at;
        while (at < content.size() && isSpace(content[at]))
            ++at;
    }
    if (at == content.size() || content[at] < '0' || content[at] > '9')
        return std::nullopt;
    const std::string number(content.substr(at));
    char* end = nullptr;
    errno = 0;
    const unsigned long long magnitude = std::strtoull(number.c_str(), &end, 0);
    constexpr unsigned long long kLargest = std::numeric_limits<int64_t>::max();
    // A negative value may reach one past INT64_MAX: 9223372036854775808 fits with '-' but not
    // without it, and 99999999999999999999 sets ERANGE and is returned.
    const bool fits = errno != ERANGE && magnitude <= kLargest + (negative ? 1 : 0);
    if (fits)
        return std::nullopt;
    return (negative ? "-" : "") + number.substr(0, static_cast<size_t>(end - number.c_str()));
}

std::string markerElement(size_t index) {
    PlistData marker(markerKey().begin(), markerKey().end());
    // The index follows the key as four big-endian bytes, 20 bytes in all: index 258 gives 00 00
    // 01 02.
    for (int shift = 24; shift >= 0; shift -= 8)
        marker.push_back(static_cast<uint8_t>(index >> shift));
    std::string element;
    PlistXml::appendValue(element, PlistValue::data(std::move(marker)), 0);
    return element;
}

} // namespace

std::optional<Marked> markOutOfRange(const std::vector<uint8_t>& bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::optional<Marked> marked;
    size_t copied = 0; // bytes of `text` already in marked->bytes
    // Comments and CDATA sections are skipped whole, so an <integer> inside them is left alone; if
    // their end is missing, find gives npos and the loop stops below.
    for (size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i + 1)) {
        if (startsWith(text, i, "<!--")) {
            i = text.find("-->", i);
        } else if (startsWith(text, i, "<![CDATA[")) {
            i = text.find("]]>", i);
        } else if (startsWith(text, i, "<integer")) {
            size_t open = i + 8;
            while (open < text.size() && isSpace(text[open]))
                ++open;
            // Only a bare <integer> with optional white space before '>' counts; attributes or a
            // longer name leave the element untouched.
            if (open == text.size() || text[open] != '>')
                continue;
            const size_t begin = open + 1;
            const size_t end = text.find('<', begin);
            if (end == std::string_view::npos || !startsWith(text, end, "</integer"))
                continue;
            const size_t close = text.find('>', end);
            if (close == std::string_view::npos)
                break;
            std::optional<std::string> digits = outOfRangeDigits(text.substr(begin, end - begin));
            if (!digits || !PlistValue::outOfRangeInteger(*digits))
                continue;
            if (!marked)
                marked.emplace();
            // The untouched stretch since the previous marker is copied first; the whole element,
            // from open tag to close tag, is then replaced.
            marked->bytes.insert(marked->bytes.end(), bytes.begin() + static_cast<long>(copied),
                                 bytes.begin() + static_cast<long>(i));
            const std::string element = markerElement(marked->digits.size());
            marked->bytes.insert(marked->bytes.end(), element.begin(), element.end());
            marked->digits.push_back(std::move(*digits));
            copied = close + 1;
            i = close;
        }
        if (i == std::string_view::npos)
            break;
    }
    // The tail after the last marker; when nothing was marked, no copy was made at all.
    if (marked)
        marked->bytes.insert(marked->bytes.end(), bytes.begin() + static_cast<long>(copied),
                             bytes.end());
    return marked;
}

const std::string* digitsForMarker(const Marked& marked, const uint8_t* data, size_t length) {
    // A marker is exactly the key plus four index bytes; data of any other length is never one.
    if (length != kKeySize + 4 || std::memcmp(data, markerKey().data(), kKeySize) != 0)
        return nullptr;
    size_t index = 0;
    for (size_t k = kKeySize; k < length; ++k)
        index = index << 8 | data[k];
    // An index with no recorded digits gives nullptr.
    return index < marked.digits.size() ? &marked.digits[index] : nullptr;
}

} // namespace pf::PlistXmlIntegers

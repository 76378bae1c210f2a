/*
 * Serialises a PlistValue tree as XML property list text into a growing string. appendValue writes
 * one value indented by its depth in tabs, recursing through arrays and dictionaries and calling
 * appendText for strings and keys, appendBase64 for data and formatDate for dates; document wraps
 * the root between kHead and kTail. Null values are never written, and containers that hold only
 * nulls are written as empty elements.
 */
#include "platform/foundation/PlistXmlWriter.h"

#include "platform/foundation/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>

namespace pf::PlistXml {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
// Base64 lines are 76 characters at the top level, 8 fewer for each tab of
// indentation, down to 12 at eight tabs and deeper.
constexpr int kDeepestDataIndent = 8;

void indent(std::string& out, int depth) {
    out.append(static_cast<size_t>(depth), '\t');
}

bool isPlain(unsigned char c) {
    // Bytes below 0x20, tab and line feed included, and every byte from 0x80 up take the slower
    // path in appendText.
    return c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '>';
}

void appendInteger(std::string& out, int64_t value) {
    // 24 bytes hold any int64_t, whose longest form is 20 characters.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendReal(std::string& out, double value) {
    if (value == 0.0) {
        out += "0.0"; // negative zero too
    } else if (std::isnan(value)) {
        out += "nan";
    } else if (std::isinf(value)) {
        out += value > 0 ? "+infinity" : "-infinity";
    } else {
        // printf's "%.17g" in the C locale.
        char buffer[32];
        // Seventeen significant digits bring any double back exactly: 0.1 is written
        // 0.10000000000000001.
        auto result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
        out.append(buffer, result.ptr);
    }
}

void appendBase64(std::string& out, const PlistData& data, int depth) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Depth 0 gives lines of 76 characters, 57 bytes each; depth 8 and deeper gives 12 characters,
    // 9 bytes.
    const int lineIndent = depth < kDeepestDataIndent ? depth : kDeepestDataIndent;
    const size_t lineWidth = static_cast<size_t>(76 - 8 * lineIndent);
    const size_t bytesPerLine = lineWidth / 4 * 3;
    for (size_t line = 0; line < data.size(); line += bytesPerLine) {
        // Data lines take the capped indentation, not the element's own depth.
        indent(out, lineIndent);
        const size_t end = std::min(data.size(), line + bytesPerLine);
        for (size_t i = line; i < end; i += 3) {
            const size_t left = end - i;
            const uint32_t group = uint32_t(data[i]) << 16 |
                                   (left > 1 ? uint32_t(data[i + 1]) << 8 : 0) |
                                   (left > 2 ? uint32_t(data[i + 2]) : 0);
            out += kAlphabet[group >> 18 & 63];
            out += kAlphabet[group >> 12 & 63];
            out += left > 1 ? kAlphabet[group >> 6 & 63] : '=';
            out += left > 2 ? kAlphabet[group & 63] : '=';
        }
        out += '\n';
    }
}

// As libplist writes a date: whole seconds cut towards zero, any year the
// calendar reaches, and an empty element where its 24-byte text buffer or the
// calendar give out (years beyond eight digits, not a number).
bool formatDate(std::string& text, double secondsSince2001) {
    constexpr double kLimit = 9.0e18; // within time_t either way
    // The negated test also turns away not-a-number, for which every comparison is false.
    if (!(secondsSince2001 > -kLimit && secondsSince2001 < kLimit))
        return false;
    constexpr std::time_t kEpoch2001 = 978307200;
    // The cast cuts fractions towards zero, so -0.5 seconds is written as the 2001 epoch itself.
    const std::time_t moment = static_cast<std::time_t>(secondsSince2001) + kEpoch2001;
    std::tm parts{};
    // gmtime_r fails when the year does not fit its struct tm, which yields an empty element.
    if (!::gmtime_r(&moment, &parts))
        return false;
    char buffer[64];
    const size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &parts);
    // More than 23 characters would not fit libplist's 24-byte buffer with its terminator.
    if (length == 0 || length > 23)
        return false;
    text.assign(buffer, length);
    return true;
}

bool hasMembers(const PlistArray& array) {
    for (const auto& element : array)
        if (!element.isNull())
            return true;
    return false;
}

bool hasMembers(const PlistDictionary& dictionary) {
    for (const auto& member : dictionary)
        if (!member.second.isNull())
            return true;
    return false;
}

// After the indentation.
void appendDictionaryBody(std::string& out, const PlistDictionary& dictionary, int depth) {
    // A dictionary of null members only is written empty, matching the skip below.
    if (!hasMembers(dictionary)) {
        out += "<dict/>\n";
        return;
    }
    out += "<dict>\n";
    for (const auto& [key, member] : dictionary) {
        if (member.isNull())
            continue;
        appendKey(out, key, depth + 1);
        appendValue(out, member, depth + 1);
    }
    indent(out, depth);
    out += "</dict>\n";
}

} // namespace

void appendText(std::string& out, std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        // Runs of plain ASCII go in one piece.
        size_t run = i;
        while (run < text.size() && isPlain(static_cast<unsigned char>(text[run])))
            ++run;
        out.append(text.data() + i, run - i);
        i = run;
        if (i == text.size())
            break;
        const char c = text[i];
        if (c == '&') {
            out += "&amp;";
            ++i;
        } else if (c == '<') {
            out += "&lt;";
            ++i;
        } else if (c == '>') {
            out += "&gt;";
            ++i;
        } else if (c == '\r') {
            // Raw, every XML reader would read it as a line feed.
            out += "&#13;";
            ++i;
        } else {
            // Any other byte starts a UTF-8 sequence: a malformed start is replaced by
            // kReplacement and only one byte is consumed, so the next byte is tried anew.
            const size_t length = utf8SequenceLength(text, i);
            if (length == 0) {
                out += kReplacement;
                ++i;
            } else {
                // A well-formed sequence that isXmlCharacter rejects is replaced whole.
                if (isXmlCharacter(text, i, length))
                    out.append(text.data() + i, length);
                else
                    out += kReplacement;
                i += length;
            }
        }
    }
}

void appendKey(std::string& out, std::string_view key, int depth) {
    indent(out, depth);
    out += "<key>";
    appendText(out, key);
    out += "</key>\n";
}

void appendValue(std::string& out, const PlistValue& value, int depth) {
    // A null value writes nothing, not even its indentation.
    if (value.isNull())
        return;
    indent(out, depth);
    switch (value.type()) {
    case PlistType::Null:
        break;
    case PlistType::Bool:
        out += value.boolValue() ? "<true/>\n" : "<false/>\n";
        break;
    case PlistType::Integer:
        out += "<integer>";
        if (value.isOutOfRangeInteger())
            out += value.stringValue(); // a sign and digits only, checked when made
        else if (value.isMalformedInteger())
            appendText(out, value.stringValue()); // kept for whoever wrote it
        else
            appendInteger(out, value.integerValue());
        out += "</integer>\n";
        break;
    case PlistType::Real:
        out += "<real>";
        appendReal(out, value.doubleValue());
        out += "</real>\n";
        break;
    case PlistType::String:
        out += "<string>";
        appendText(out, value.text());
        out += "</string>\n";
        break;
    case PlistType::Data:
        // Empty data gives an open tag and an indented close tag with nothing between them.
        out += "<data>\n";
        appendBase64(out, value.dataValue(), depth);
        indent(out, depth);
        out += "</data>\n";
        break;
    case PlistType::Date: {
        std::string text;
        if (formatDate(text, value.dateValue()))
            out += "<date>" + text + "</date>\n";
        else
            out += "<date/>\n";
        break;
    }
    case PlistType::Array:
        if (!hasMembers(value.array())) {
            out += "<array/>\n";
            break;
        }
        out += "<array>\n";
        // Null elements are skipped inside appendValue itself.
        for (const auto& element : value.array())
            appendValue(out, element, depth + 1);
        indent(out, depth);
        out += "</array>\n";
        break;
    case PlistType::Dictionary:
        appendDictionaryBody(out, value.dictionary(), depth);
        break;
    }
}

void appendDictionary(std::string& out, const PlistDictionary& dictionary, int depth) {
    indent(out, depth);
    appendDictionaryBody(out, dictionary, depth);
}

std::string document(const PlistValue& root) {
    // A null root yields an empty string rather than a document with no value.
    if (root.isNull())
        return {};
    std::string out;
    out.reserve(4096);
    out += kHead;
    appendValue(out, root, 0);
    out += kTail;
    return out;
}

} // namespace pf::PlistXml

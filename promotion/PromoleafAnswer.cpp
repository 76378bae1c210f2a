/*
 * Turns the promotion server's answer body into a PromoleafAnswer. decode sorts the body by UTF-8
 * validity and the leading marker, and refuses over-nested text before the JSON parser sees it. It
 * then reads the button fields through unsignedValue, which turns any JSON type into a 32-bit
 * unsigned number with the help of saturated and leadingInteger. A failing step returns the answer
 * with the defaults already set, so a caller can test kind and the optional fields with no further
 * checks.
 */
#include "promotion/PromoleafAnswer.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Utf8.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace {

// Deeper nesting than any answer needs; refused before parsing so that no
// reader of the document recurses without bound.
constexpr int kMaxNesting = 64;

// Counts brackets only outside string literals, so "[[[" inside a quoted value does not count. A
// backslash skips the next character, so an escaped quote does not end the string. It returns true
// as soon as the depth passes kMaxNesting, and it does not judge whether the text is otherwise
// valid JSON.
bool nestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Clamps a real into the int64_t range before the cast, because casting an out-of-range double is
// undefined. NaN and infinities read as 0. For example, 2.9 gives 2 and -1e30 gives the int64_t
// minimum.
int64_t saturated(double value) {
    constexpr double most = 9.2e18;
    if (!std::isfinite(value)) {
        return 0;
    }
    if (value >= most) {
        return std::numeric_limits<int64_t>::max();
    }
    if (value <= -most) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(value); // truncates toward zero
}

int64_t leadingInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // Stops before value * 10 + 9 could pass the int64_t maximum, so a very long run of digits
        // reads as that maximum, or as its negation.
        if (value > (std::numeric_limits<int64_t>::max() - 9) / 10) {
            value = std::numeric_limits<int64_t>::max();
            break;
        }
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

} // namespace

uint32_t PromoleafAnswer::unsignedValue(const nlohmann::json* value) {
    if (value == nullptr) {
        return 0;
    }
    int64_t number = 0;
    if (value->is_boolean()) {
        number = value->get<bool>() ? 1 : 0;
    } else if (value->is_number_unsigned()) {
        number = static_cast<int64_t>(value->get<uint64_t>() & 0xFFFFFFFFu);
    } else if (value->is_number_integer()) {
        number = value->get<int64_t>();
    } else if (value->is_number_float()) {
        number = saturated(value->get<double>());
    } else if (value->is_string()) {
        number = leadingInteger(value->get_ref<const std::string&>());
    }
    // The round trip through uint64_t keeps the low 32 bits: -1 becomes 4294967295, and the text "
    // -3px" becomes 4294967293.
    return static_cast<uint32_t>(static_cast<uint64_t>(number));
}

PromoleafAnswer PromoleafAnswer::decode(std::string_view body) {
    PromoleafAnswer answer;
    if (!pf::isValidUtf8(body)) {
        return answer;
    }
    answer.kind = Kind::Unmarked;
    // A body that is exactly the marker stays Unmarked, because nothing follows it to read.
    if (body.size() <= kMarker.size() || body.substr(0, kMarker.size()) != kMarker) {
        return answer;
    }
    // From here on the kind stays Marked even when the JSON is refused, so the caller still treats
    // the body as an answer, with no object and default fields.
    answer.kind = Kind::Marked;
    const std::string_view json = body.substr(kMarker.size());
    if (nestsTooDeep(json)) {
        return answer;
    }
    std::optional<nlohmann::json> parsed = pf::parseJson(json);
    if (!parsed || !parsed->is_object()) {
        return answer;
    }
    const nlohmann::json& object = *parsed;
    auto member = [&](const char* key) -> const nlohmann::json* {
        const auto found = object.find(key);
        return found != object.end() ? &*found : nullptr;
    };
    answer.buttonMode = unsignedValue(member("PLbuttonMode"));
    answer.buttonStyle = unsignedValue(member("PLbuttonStyle"));
    if (const nlohmann::json* url = member("PLbuttonURL"); url && url->is_string()) {
        answer.buttonURL = url->get<std::string>();
    }
    // Presence alone sets these flags, so "showBadge": false still turns the badge on.
    answer.showBadge = member("showBadge") != nullptr;
    answer.autoOpen = member("autoOpenPromoleaf") != nullptr;
    answer.object = std::move(parsed);
    return answer;
}

/*
 * Fills printf-like templates: withInt replaces the first %d with the number, and withString
 * replaces the first %@ with the string. Each "%%" becomes one "%", while later markers and other
 * "%" pairs are copied unchanged.
 */
#include "game/support/TextFormat.h"

namespace {

// A trailing lone "%" is copied as it is. For example fill("%d of %d%%", 'd', "3") gives "3 of
// %d%".
std::string fill(const std::string& format, char marker, const std::string& value) {
    std::string out;
    out.reserve(format.size() + value.size());
    bool filled = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            const char next = format[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (next == marker && !filled) {
                out += value;
                filled = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

} // namespace

namespace TextFormat {

std::string withInt(const std::string& format, int value) {
    return fill(format, 'd', std::to_string(value));
}

std::string withString(const std::string& format, const std::string& value) {
    return fill(format, '@', value);
}

} // namespace TextFormat

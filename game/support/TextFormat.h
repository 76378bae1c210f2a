#pragma once

#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>

// Fills a localised format with one value. The format comes from a translation
// catalog, so it is never handed to printf: only the first "%d" (or "%@") is
// replaced, and "%%" stands for one percent sign.
namespace TextFormat {
std::string withInt(const std::string& format, int value);
std::string withString(const std::string& format, const std::string& value);

// Joins texts and whole numbers: concat("figure.p", 3, ".png") is "figure.p3.png".
template <typename... Parts> std::string concat(const Parts&... parts) {
    std::string out;
    [[maybe_unused]] const auto append = [&out](const auto& part) {
        if constexpr (std::is_integral_v<std::decay_t<decltype(part)>>) {
            // Image names are made on every die face and turn: no string per number.
            char digits[24];
            const std::to_chars_result written =
                std::to_chars(digits, digits + sizeof digits, +part);
            out.append(digits, static_cast<size_t>(written.ptr - digits));
        } else {
            out.append(std::string_view(part));
        }
    };
    (append(parts), ...);
    return out;
}
} // namespace TextFormat

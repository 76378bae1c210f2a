#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the promotion server's answer body says, read defensively: the body is
// untrusted, so every value is taken only in the type it must have.
struct PromoleafAnswer {
    enum class Kind {
        NotText,  // not UTF-8: no call-back at all
        Unmarked, // text without the marker (an error page, an empty body)
        Marked,   // the marker and what follows it
    };
    static constexpr std::string_view kMarker = ">PL>|";

    Kind kind = Kind::NotText;
    // The JSON object after the marker; nothing when it does not parse or is
    // not an object.
    std::optional<nlohmann::json> object;
    uint32_t buttonMode = 0;
    uint32_t buttonStyle = 0;
    std::optional<std::string> buttonURL;
    bool showBadge = false;
    bool autoOpen = false;

    static PromoleafAnswer decode(std::string_view body);

    // An unsigned 32-bit reading of any JSON value: integers as they are
    // (wrapping, like an unsigned conversion), reals truncated, text by its
    // leading sign and digits, booleans 0 or 1, anything else 0.
    static uint32_t unsignedValue(const nlohmann::json* value);
};

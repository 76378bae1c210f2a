#include "platform/foundation/Json.h"

#include <exception>

namespace pf {

std::optional<nlohmann::json> parseJson(std::string_view text) {
    try {
        nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (value.is_discarded()) {
            return std::nullopt;
        }
        return value;
    } catch (const std::exception&) {
        // Out of memory on a huge document; the caller treats it like bad input.
        return std::nullopt;
    }
}

std::string dumpJson(const nlohmann::json& value) {
    try {
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace pf

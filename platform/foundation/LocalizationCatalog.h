#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pf {

// The messages of one compiled gettext catalog (.mo). Read here rather than
// through the C library so lookups do not depend on installed system locales.
class LocalizationCatalog {
public:
    // nullopt when the bytes are not a well-formed catalog.
    static std::optional<LocalizationCatalog> parse(const std::vector<uint8_t>& bytes);
    static std::optional<LocalizationCatalog> readFile(const std::string& path);

    // nullptr when the key has no (non-empty) translation.
    const std::string* find(const std::string& key) const;
    size_t size() const { return messages_.size(); }

private:
    std::unordered_map<std::string, std::string> messages_;
};

} // namespace pf

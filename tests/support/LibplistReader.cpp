/*
 * Turns what libplist parses into the program's PlistValue tree, so tests can hold the program's
 * reader against it. It also turns XML lists into libplist's binary form. Every plist_t root is
 * owned by PlistHandle and freed with plist_free, and every buffer, key and iterator libplist
 * hands back is freed with std::free. fromNode walks arrays and dictionaries recursively, and a
 * single node of a type it does not map makes the whole result nullopt.
 */
#include "tests/support/LibplistReader.h"

#include <plist/plist.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace pf::test {

namespace {

// Lets unique_ptr own a plist_t, which is a void pointer.
struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistHandle = std::unique_ptr<void, PlistDeleter>;

// libplist's getter cuts a date to 32-bit seconds; its binary form carries the double whole.
double dateSeconds(plist_t node) {
    char* bytes = nullptr;
    uint32_t length = 0;
    // Writes the date node alone as a binary list, so its marker is the first byte after the
    // 8-byte header.
    plist_to_bin(node, &bytes, &length);
    std::unique_ptr<char, decltype(&std::free)> owner(bytes, &std::free);
    constexpr uint32_t kMarker = 8; // after "bplist00": 0x33, then the big-endian double
    // A failed write, a list shorter than header + marker + 8 bytes (17), or another marker gives
    // 0.0.
    if (!bytes || length < kMarker + 9 || static_cast<uint8_t>(bytes[kMarker]) != 0x33)
        return 0.0;
    uint64_t raw = 0;
    // The bytes are rebuilt big-endian into an integer and then copied into a double, which works
    // on any host byte order.
    for (uint32_t i = 1; i <= 8; ++i)
        raw = raw << 8 | static_cast<uint8_t>(bytes[kMarker + i]);
    double seconds = 0.0;
    std::memcpy(&seconds, &raw, sizeof seconds);
    return seconds;
}

std::optional<PlistValue> fromNode(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return PlistValue(value != 0);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return PlistValue(static_cast<int64_t>(value));
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        // A UID becomes a one-key dictionary, so tests compare it against a dictionary of that
        // shape.
        return PlistValue(PlistDictionary{{"CF$UID", static_cast<int64_t>(value)}});
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return PlistValue(value);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        // Built from the pointer and its length; a null pointer gives the empty string.
        return PlistValue(text ? std::string(text, length) : std::string());
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const auto* bytes = reinterpret_cast<const uint8_t*>(plist_get_data_ptr(node, &length));
        return PlistValue::data(bytes ? PlistData(bytes, bytes + length) : PlistData());
    }
    case PLIST_DATE:
        return PlistValue::date(dateSeconds(node));
    case PLIST_ARRAY: {
        PlistArray array;
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i) {
            auto element = fromNode(plist_array_get_item(node, i));
            // One unmappable element fails the whole array.
            if (!element)
                return std::nullopt;
            array.push_back(std::move(*element));
        }
        return PlistValue(std::move(array));
    }
    case PLIST_DICT: {
        PlistDictionary dictionary;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        // Frees the iterator on every exit, the early returns included.
        std::unique_ptr<void, decltype(&std::free)> iteratorOwner(iterator, &std::free);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iterator, &key, &item);
            // A null key marks the end of the dictionary.
            if (!key)
                break;
            std::unique_ptr<char, decltype(&std::free)> keyOwner(key, &std::free);
            auto element = fromNode(item);
            if (!element)
                return std::nullopt;
            // If a key repeats, the later value wins.
            dictionary.insert_or_assign(std::string(key), std::move(*element));
        }
        return PlistValue(std::move(dictionary));
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<PlistValue> libplistRead(const std::vector<uint8_t>& bytes) {
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<uint32_t>(bytes.size()), &root);
    // The owner is taken before the null check; a null pointer is never passed to plist_free.
    PlistHandle owner(root);
    if (!root)
        return std::nullopt;
    return fromNode(root);
}

std::vector<uint8_t> libplistBinary(const std::vector<uint8_t>& xml) {
    plist_t root = nullptr;
    plist_from_xml(reinterpret_cast<const char*>(xml.data()), static_cast<uint32_t>(xml.size()),
                   &root);
    PlistHandle owner(root);
    char* binary = nullptr;
    uint32_t length = 0;
    if (root)
        plist_to_bin(root, &binary, &length);
    std::unique_ptr<char, decltype(&std::free)> binaryOwner(binary, &std::free);
    // Empty when the XML did not parse or nothing was written.
    return binary ? std::vector<uint8_t>(binary, binary + length) : std::vector<uint8_t>();
}

} // namespace pf::test

/*
 * Reads the two board lists back from property-list files into plain circle records for rendering.
 * readBoardLists loads both files through readPlist, which owns each parsed tree in a PlistPtr,
 * then walks the circle array and each seat's array with readCircles and readCircle. Missing keys
 * or entries of the wrong type turn into zero or empty fields instead of errors, so only a missing
 * or non-array top level makes the read fail.
 */
#include "tools/boardrender/BoardListReader.h"

#include <plist/plist.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace pf::boardrender {

namespace {

// plist_t is a void pointer, so the owner is a unique_ptr to void that frees the tree with
// plist_free.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

PlistPtr readPlist(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    plist_t root = nullptr;
    // A missing or empty file leaves root null, so the caller sees an empty pointer rather than a
    // parse error.
    if (!bytes.empty()) {
        plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    }
    return PlistPtr(root);
}

int integerAt(plist_t dict, const char* key) {
    plist_t node = plist_dict_get_item(dict, key);
    uint64_t value = 0;
    // A missing key or a value that is not an integer reads as 0.
    if (node && plist_get_node_type(node) == PLIST_UINT) {
        plist_get_uint_val(node, &value);
    }
    // Casting through int64_t lets the 64-bit pattern of a negative integer come back as that
    // negative number.
    return static_cast<int>(static_cast<int64_t>(value));
}

ListedCircle readCircle(plist_t dict) {
    ListedCircle circle;
    // A non-dict entry still yields a default circle (empty name, zero position) so later entries
    // keep their index.
    if (plist_get_node_type(dict) != PLIST_DICT) {
        return circle;
    }
    if (plist_t name = plist_dict_get_item(dict, "name");
        name && plist_get_node_type(name) == PLIST_STRING) {
        char* text = nullptr;
        plist_get_string_val(name, &text);
        circle.name = text ? text : "";
        // The string handed back by plist_get_string_val belongs to the caller and is freed once
        // copied.
        std::free(text);
    }
    circle.x = integerAt(dict, "x");
    circle.y = integerAt(dict, "y");
    circle.rotation = integerAt(dict, "rotation");
    return circle;
}

// The size is read on every pass; each item becomes one circle, in array order.
std::vector<ListedCircle> readCircles(plist_t array) {
    std::vector<ListedCircle> circles;
    for (uint32_t i = 0; i < plist_array_get_size(array); ++i) {
        circles.push_back(readCircle(plist_array_get_item(array, i)));
    }
    return circles;
}

} // namespace

std::optional<BoardLists> readBoardLists(const std::string& resources, std::string& error) {
    const auto circles = readPlist(resources + "/krogci.plist");
    const auto yards = readPlist(resources + "/krogciStart.plist");
    // Both files are parsed before either is checked, and either one failing fails the whole read.
    if (!circles || plist_get_node_type(circles.get()) != PLIST_ARRAY || !yards ||
        plist_get_node_type(yards.get()) != PLIST_ARRAY) {
        error = "cannot read the board lists krogci.plist and krogciStart.plist in " + resources;
        return std::nullopt;
    }
    BoardLists lists;
    lists.circles = readCircles(circles.get());
    for (uint32_t s = 0; s < plist_array_get_size(yards.get()); ++s) {
        plist_t seat = plist_array_get_item(yards.get(), s);
        // A seat entry that is not an array is skipped, so later seats move down one place in
        // lists.yards.
        if (plist_get_node_type(seat) == PLIST_ARRAY) {
            lists.yards.push_back(readCircles(seat));
        }
    }
    return lists;
}

} // namespace pf::boardrender

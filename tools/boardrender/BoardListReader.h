#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pf::boardrender {

struct ListedCircle {
    std::string name;
    int x = 0;
    int y = 0;
    int rotation = 0;
};

struct BoardLists {
    std::vector<ListedCircle> circles;            // "krogci"
    std::vector<std::vector<ListedCircle>> yards; // "krogciStart", seat order
};

// Reads krogci.plist and krogciStart.plist from the resource folder; nothing with a message
// when either is missing or not an array.
std::optional<BoardLists> readBoardLists(const std::string& resources, std::string& error);

} // namespace pf::boardrender

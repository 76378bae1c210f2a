/*
 * Reads a whole file in binary mode, so the bytes come back unchanged; returns nothing when it
 * cannot be opened.
 */
#include "tools/imagegen/TextFile.h"

#include <fstream>
#include <sstream>

namespace pf::imagegen {

std::optional<std::string> readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

} // namespace pf::imagegen

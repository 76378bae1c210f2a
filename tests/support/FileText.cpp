/*
 * Returns the file's bytes exactly, because binary mode stops newline translation.
 */
#include "tests/support/FileText.h"

#include <fstream>
#include <sstream>

namespace pf::test {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace pf::test

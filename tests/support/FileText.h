#pragma once

#include <string>

namespace pf::test {

// The whole file as it is on disk; empty when it cannot be read.
std::string fileText(const std::string& path);

} // namespace pf::test

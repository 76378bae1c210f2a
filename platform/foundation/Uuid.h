#pragma once

#include <string>

namespace pf {

// A random (version 4, RFC 4122 variant) UUID in canonical upper-case text,
// e.g. "1B4E28BA-2FA1-41D2-883F-0016D3CCA427". Drawn from Random, so a seeded
// test gets the same identifiers each run.
std::string makeUuidString();

} // namespace pf

#pragma once

#include "platform/foundation/PlistValue.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pf::test {

// What libplist reads from a list, in our values: the second reader the tests
// hold ours to. nullopt when libplist reads nothing. It is exact but for what
// it is known to lose: integers past 63 bits (their low 64 bits, as signed),
// keys cut at a NUL, UTF-16 surrogates it drops, UIDs past 32 bits, and
// leniencies in XML (integer and real texts, entities) that ours refuses.
std::optional<PlistValue> libplistRead(const std::vector<uint8_t>& bytes);

// The same list in libplist's binary form, as another program would leave it.
std::vector<uint8_t> libplistBinary(const std::vector<uint8_t>& xml);

} // namespace pf::test

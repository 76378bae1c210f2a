#pragma once

#include "platform/foundation/PlistValue.h"

#include <cstdint>
#include <optional>
#include <span>

namespace pf::PlistXmlReader {

// An XML property list, read with expat as strict XML 1.0 straight into values:
// nullopt when the document is not well-formed (a NUL or another character XML
// forbids, ill-formed text in its encoding), declares an entity or refers to
// one nobody declared, is not a <plist> of one value, or is nested or larger
// than PlistReadLimits allows. Nothing is fetched. White space before the
// XML declaration is let pass, as editors leave it and other readers take it.
std::optional<PlistValue> read(std::span<const uint8_t> bytes);

} // namespace pf::PlistXmlReader

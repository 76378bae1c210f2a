#pragma once

#include "platform/foundation/PlistValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pf {

// Reading and writing property-list files (XML or binary in, XML out).
namespace PropertyList {

// A dictionary member left out on reading: its key holds a NUL, so it is no
// other key, and no XML list can hold it to write it back.
struct DroppedKey {
    std::vector<std::string> path; // the keys from the root down, the dropped one last
};

// nullopt when the bytes are not a property list. Integers read strictly: an
// optional sign and decimal digits within 64 bits; beyond, an out-of-range
// integer; anything else a malformed one (PlistValue::isOutOfRangeInteger,
// isMalformedInteger). A binary UID reads as the dictionary its XML form is
// ({"CF$UID": n}), never as an integer. XML may start with a UTF-8 byte-order
// mark. Members whose key holds a NUL are left out, and listed in `dropped`.
std::optional<PlistValue> parse(const std::vector<uint8_t>& bytes,
                                std::vector<DroppedKey>* dropped = nullptr);
// The whole file; nullopt when it is missing, not a regular file or unreadable.
// Waits first for writes of this process to `path` (BackgroundFileWriter).
std::optional<std::vector<uint8_t>> readBytes(const std::string& path);
// nullopt when the file is missing, unreadable or not a property list.
std::optional<PlistValue> readFile(const std::string& path,
                                   std::vector<DroppedKey>* dropped = nullptr);
// Null values are left out; dates keep whole seconds only, as XML has no finer form,
// of any year the calendar reaches.
std::string toXml(const PlistValue& value);
// Writes through a temporary file in the same folder (fsync, rename, fsync of
// the folder): after a crash the file holds the old or the new contents.
bool writeFileAtomically(const std::string& path, const PlistValue& value);
// The same for any bytes.
bool writeBytesAtomically(const std::string& path, const std::string& bytes);
// Removes temporary files that writes to `path` left behind when the process
// died mid-write, if they are older than `minimumAgeSeconds` (younger ones may
// belong to a write in progress elsewhere).
void removeStaleTemporaryFiles(const std::string& path, double minimumAgeSeconds);

} // namespace PropertyList

} // namespace pf

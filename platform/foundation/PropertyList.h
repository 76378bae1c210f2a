#pragma once

#include "platform/foundation/PlistValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pf {

// Reading and writing property-list files (XML or binary in, XML out).
namespace PropertyList {

// What a binary list holds that no settings file can: keys and strings with a
// NUL inside (XML cannot carry a NUL at all). Each is left out of the value
// read, with the member or element it makes, and counted once however many
// places of the list refer to it.
struct LeftOut {
    struct Item {
        // The keys from the root down to where it stood: for a key, those of
        // the dictionaries around it; for a string, its own member's key too.
        std::vector<std::string> where;
        std::string text; // the key or the string itself
        bool isKey = false;
    };
    // Only the first few are kept, each text cut to kShownBytes and then
    // ending in "...": a list may hold millions, each megabytes long.
    static constexpr size_t kKept = 3;
    static constexpr size_t kShownBytes = 40;
    std::vector<Item> first;
    size_t count = 0;
    // The members of the root dictionary whose value was left out, keys whole.
    std::vector<std::string> rootKeysWithoutValue;
};

// nullopt when the bytes are not a property list. XML is read as strict XML
// 1.0: a byte-order mark and the encoding declaration as XML defines them
// (white space before the declaration is let pass); an entity declaration, or
// an entity nobody declared, makes it unreadable, and nothing is ever fetched.
// Binary lists ("bplist00") have every offset, reference and length checked,
// and each object is decoded once. Integers read strictly: an optional sign
// and decimal digits within 64 bits; beyond, an out-of-range integer; anything
// else a malformed one (PlistValue::isOutOfRangeInteger, isMalformedInteger).
// A binary UID reads as the dictionary its XML form is ({"CF$UID": n}), never
// as an integer. Lists nested deeper or expanding further than PlistReadLimits
// allows are refused.
std::optional<PlistValue> parse(const std::vector<uint8_t>& bytes, LeftOut* leftOut = nullptr);
// The whole file; nullopt when it is missing, not a regular file or unreadable.
// Waits first for writes of this process to `path` (BackgroundFileWriter).
std::optional<std::vector<uint8_t>> readBytes(const std::string& path);
// nullopt when the file is missing, unreadable or not a property list.
std::optional<PlistValue> readFile(const std::string& path, LeftOut* leftOut = nullptr);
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

#pragma once

#include "platform/foundation/BackgroundFileWriter.h"

#include <functional>
#include <map>
#include <string>

namespace pf {

// The text of a property-list file whose root is a dictionary, kept as each
// member's XML lines (its "<key>" line, then its value's), so that a change
// lays out only its member and a write only joins them, in key order, as
// PlistXml lays out the whole dictionary. Touched only under the writer's lock
// once it has been submitted.
class PlistDictionaryText : public BackgroundFileWriter::Contents {
public:
    // The member's lines, empty when the key is new; the reference stays valid
    // until the key is removed.
    std::string& member(const std::string& key);
    void remove(const std::string& key);

    void layOut(std::string& bytes) const override;

private:
    std::map<std::string, std::string, std::less<>> members_;
};

} // namespace pf

/*
 * Keeps a root dictionary's text as one XML fragment per key in a sorted map, so member() hands
 * out a buffer to fill in place and layOut() joins the fragments in key order.
 */
#include "platform/foundation/PlistDictionaryText.h"

#include "platform/foundation/PlistXmlWriter.h"

namespace pf {

std::string& PlistDictionaryText::member(const std::string& key) {
    // One search gives both the existing member and, for a new key, the insertion hint.
    auto it = members_.lower_bound(key);
    if (it == members_.end() || it->first != key)
        it = members_.emplace_hint(it, key, std::string());
    return it->second;
}

void PlistDictionaryText::remove(const std::string& key) {
    members_.erase(key);
}

void PlistDictionaryText::layOut(std::string& bytes) const {
    bytes.clear();
    bytes += PlistXml::kHead;
    if (members_.empty()) {
        bytes += "<dict/>\n";
    } else {
        bytes += "<dict>\n";
        for (const auto& member : members_)
            bytes += member.second;
        bytes += "</dict>\n";
    }
    bytes += PlistXml::kTail;
}

} // namespace pf

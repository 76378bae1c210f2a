/*
 * Parses a gettext .mo image. Its 20-byte header holds magic, revision, count and the offsets of
 * two descriptor tables, each entry being a (length, offset) pair. Reader decodes words in the
 * byte order the magic reveals and bounds-checks every read. parse copies each original up to its
 * first NUL, with its matching translation, into messages_.
 */
#include "platform/foundation/LocalizationCatalog.h"

#include "platform/foundation/PropertyList.h"

namespace pf {

namespace {

constexpr uint32_t kMagic = 0x950412de;
constexpr uint32_t kSwappedMagic = 0xde120495;

class Reader {
public:
    Reader(const std::vector<uint8_t>& bytes, bool swapped) : bytes_(bytes), swapped_(swapped) {}

    // offset is 64-bit, so offset + 4 cannot wrap for any 32-bit descriptor value.
    std::optional<uint32_t> word(uint64_t offset) const {
        if (offset + 4 > bytes_.size())
            return std::nullopt;
        uint32_t b0 = bytes_[offset], b1 = bytes_[offset + 1], b2 = bytes_[offset + 2],
                 b3 = bytes_[offset + 3];
        // Unswapped reads little-endian: bytes 01 02 03 04 give 0x04030201, while swapped gives
        // 0x01020304.
        return swapped_ ? (b0 << 24 | b1 << 16 | b2 << 8 | b3)
                        : (b3 << 24 | b2 << 16 | b1 << 8 | b0);
    }

    // The string described by the (length, offset) pair at `descriptor`.
    std::optional<std::string> string(uint64_t descriptor) const {
        auto length = word(descriptor);
        auto offset = word(descriptor + 4);
        // Widened to 64 bits so that offset plus length cannot wrap past the size check.
        if (!length || !offset || uint64_t(*offset) + *length > bytes_.size())
            return std::nullopt;
        return std::string(reinterpret_cast<const char*>(bytes_.data()) + *offset, *length);
    }

private:
    const std::vector<uint8_t>& bytes_;
    bool swapped_;
};

} // namespace

std::optional<LocalizationCatalog> LocalizationCatalog::parse(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 20)
        return std::nullopt;
    Reader probe(bytes, false);
    // The size check above leaves room for this word, so the optional always holds a value.
    uint32_t magic = *probe.word(0);
    if (magic != kMagic && magic != kSwappedMagic)
        return std::nullopt;
    // The magic read little-endian equal to kSwappedMagic means the file is big-endian.
    Reader reader(bytes, magic == kSwappedMagic);
    auto revision = reader.word(4);
    auto count = reader.word(8);
    auto originals = reader.word(12);
    auto translations = reader.word(16);
    // Major revisions other than 0 and 1 are not this format.
    if (!revision || (*revision >> 16) > 1 || !count || !originals || !translations)
        return std::nullopt;
    // Each descriptor takes 8 bytes, so a count above size/8 cannot fit; this refuses huge counts
    // before the loop.
    if (uint64_t(*count) * 8 > bytes.size())
        return std::nullopt;
    LocalizationCatalog catalog;
    for (uint32_t i = 0; i < *count; ++i) {
        auto original = reader.string(uint64_t(*originals) + uint64_t(i) * 8);
        auto translation = reader.string(uint64_t(*translations) + uint64_t(i) * 8);
        if (!original || !translation)
            return std::nullopt;
        // Plural entries hold "singular\0plural": the singular is the key and
        // the first form its translation. Entries with a context never match a bare key.
        std::string key = original->substr(0, original->find('\0'));
        std::string text = translation->substr(0, translation->find('\0'));
        // Empty keys, such as the header entry, empty translations and context entries (marked by
        // \x04) are skipped rather than failing the catalog.
        if (key.empty() || text.empty() || key.find('\x04') != std::string::npos)
            continue;
        // A later duplicate key replaces an earlier one.
        catalog.messages_.insert_or_assign(std::move(key), std::move(text));
    }
    return catalog;
}

std::optional<LocalizationCatalog> LocalizationCatalog::readFile(const std::string& path) {
    auto bytes = PropertyList::readBytes(path);
    if (!bytes)
        return std::nullopt;
    return parse(*bytes);
}

const std::string* LocalizationCatalog::find(const std::string& key) const {
    auto it = messages_.find(key);
    // The pointer refers into messages_ and stays valid while the catalog lives.
    return it == messages_.end() ? nullptr : &it->second;
}

} // namespace pf

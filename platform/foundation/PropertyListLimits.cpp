/*
 * Cheap checks run on property-list bytes before they reach a recursive parser. xmlWithinLimits
 * scans the text once, counting opening and closing <array> and <dict> tags and skipping comments
 * and CDATA. binaryWithinLimits takes the trailer from BinaryPlistTable and walks the object graph
 * with its own stack. It counts each visit to a shared object anew, so both nesting and expanded
 * size stay within kMaximumDepth and kMaximumNodes.
 */
#include "platform/foundation/PropertyListLimits.h"

#include "platform/foundation/BinaryPlistTable.h"

#include <string_view>
#include <utility>

namespace pf::PropertyListLimits {

namespace {

bool startsWith(std::string_view text, size_t at, std::string_view prefix) {
    return text.substr(at, prefix.size()) == prefix;
}

bool isNameEnd(char c) {
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// True when "array" or "dict" starts at `at` and the next character ends a tag name, so
// "<dictionary>" does not count, and neither does a name running to the end of the text.
bool isContainerName(std::string_view text, size_t at) {
    for (std::string_view name : {"array", "dict"})
        if (startsWith(text, at, name) && at + name.size() < text.size() &&
            isNameEnd(text[at + name.size()]))
            return true;
    return false;
}

class BinaryReader {
public:
    explicit BinaryReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    // Big-endian unsigned integer of `size` bytes at `offset`.
    bool read(uint64_t offset, unsigned size, uint64_t& value) const {
        // Widths outside 1..8 fail; the range test is written as a subtraction so that offset +
        // size cannot overflow.
        if (size == 0 || size > 8 || offset > bytes_.size() || bytes_.size() - offset < size)
            return false;
        value = 0;
        for (unsigned i = 0; i < size; ++i)
            value = value << 8 | bytes_[offset + i];
        return true;
    }

    size_t size() const { return bytes_.size(); }

private:
    const std::vector<uint8_t>& bytes_;
};

} // namespace

bool xmlWithinLimits(const std::vector<uint8_t>& bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    int depth = 0;
    for (size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i + 1)) {
        if (startsWith(text, i, "<!--")) {
            i = text.find("-->", i);
        } else if (startsWith(text, i, "<![CDATA[")) {
            i = text.find("]]>", i);
        } else if (i + 1 < text.size() && text[i + 1] == '/') {
            if (isContainerName(text, i + 2))
                --depth;
        } else if (isContainerName(text, i + 1)) {
            size_t close = text.find('>', i);
            if (close == std::string_view::npos)
                return false;
            // A self-closing "<dict/>" holds nothing and adds no level; the 513th open container,
            // counting from 1, fails.
            if (text[close - 1] != '/' && ++depth > kMaximumDepth)
                return false;
        }
        // An unterminated comment or CDATA section leaves i at npos, and the rest of the text goes
        // unchecked.
        if (i == std::string_view::npos)
            break;
    }
    return true;
}

bool binaryWithinLimits(const std::vector<uint8_t>& bytes) {
    const std::optional<BinaryPlistTable> table = BinaryPlistTable::read(bytes);
    if (!table)
        return false;
    const unsigned offsetSize = static_cast<unsigned>(table->offsetSize());
    const unsigned referenceSize = static_cast<unsigned>(table->referenceSize());
    const uint64_t objectCount = table->count(), top = table->top();
    const uint64_t tableOffset = table->tableOffset();
    // Reference widths must fit the 1..8 byte reader, and the root index must name one of the
    // objects.
    if (referenceSize < 1 || referenceSize > 8 || objectCount == 0 || top >= objectCount)
        return false;
    BinaryReader reader(bytes);

    // Depth-first over the object graph with an explicit stack; shared
    // objects count each time they are reached, as libplist copies them.
    std::vector<std::pair<uint64_t, int>> pending{{top, 1}};
    size_t nodes = 0;
    while (!pending.empty()) {
        auto [object, depth] = pending.back();
        pending.pop_back();
        // Every visit counts toward kMaximumNodes, so an object referenced a thousand times costs
        // a thousand nodes.
        if (++nodes > kMaximumNodes || depth > kMaximumDepth || object >= objectCount)
            return false;
        uint64_t offset = 0, marker = 0;
        // The offset-table entry gives the object's start, which must lie before the table itself;
        // the object's first byte is its marker.
        if (!reader.read(tableOffset + object * offsetSize, offsetSize, offset) ||
            offset >= tableOffset || !reader.read(offset, 1, marker))
            return false;
        // The high nibble is the type. 0xA and 0xC carry a list of references, and 0xD carries its
        // keys and then its values. Any other kind has no children and is not looked into.
        const unsigned kind = unsigned(marker) >> 4;
        const bool array = kind == 0xA || kind == 0xC, dictionary = kind == 0xD;
        if (!array && !dictionary)
            continue;
        uint64_t count = marker & 0xF;
        uint64_t cursor = offset + 1;
        // A low nibble of 0xF means a longer count. For 0xDF followed by 0x11 0x01 0x00, the width
        // is 1 << 1 = 2 bytes and the count is 256, so the dictionary holds 512 references.
        if (count == 0xF) {
            // The count follows as an integer object: 0x1n, then 2^n bytes.
            uint64_t intMarker = 0;
            if (!reader.read(cursor, 1, intMarker) || (intMarker >> 4) != 0x1 ||
                (intMarker & 0xF) > 3)
                return false;
            unsigned width = 1u << (intMarker & 0xF);
            if (!reader.read(cursor + 1, width, count))
                return false;
            cursor += 1 + width;
        }
        const uint64_t references = dictionary ? count * 2 : count;
        // Bounding count by the file size rejects any count large enough for the doubling above to
        // wrap; the references must then fit in the bytes after cursor.
        if (count > reader.size() || references > (reader.size() - cursor) / referenceSize)
            return false;
        for (uint64_t r = 0; r < references; ++r) {
            uint64_t child = 0;
            if (!reader.read(cursor + r * referenceSize, referenceSize, child))
                return false;
            pending.emplace_back(child, depth + 1);
            // Pending entries are capped as well, so a container with very many references fails
            // before the stack grows past kMaximumNodes.
            if (pending.size() > kMaximumNodes)
                return false;
        }
    }
    return true;
}

} // namespace pf::PropertyListLimits

#include "platform/foundation/PlistBinaryKeys.h"

#include "platform/foundation/BinaryPlistTable.h"
#include "platform/foundation/Utf8.h"

#include <cstdlib>
#include <cstring>
#include <map>

namespace pf::PlistBinaryKeys {

namespace {

// Hex digits, so a marker is a plain ASCII string object.
const std::string& markerPrefix() {
    static const std::string prefix = [] {
        uint8_t random[10];
        ::arc4random_buf(random, sizeof random);
        std::string made;
        for (uint8_t byte : random) {
            made += "0123456789abcdef"[byte >> 4];
            made += "0123456789abcdef"[byte & 0xF];
        }
        return made + ".";
    }();
    return prefix;
}

// The objects of a binary list, read with every offset checked.
class Objects {
public:
    // nullopt when the layout is not one whose keys could be read.
    static std::optional<Objects> read(const std::vector<uint8_t>& bytes) {
        const std::optional<BinaryPlistTable> table = BinaryPlistTable::read(bytes);
        if (!table || table->referenceSize() < 1 || table->referenceSize() > 8 ||
            table->tableOffset() < BinaryPlistTable::kHeader)
            return std::nullopt;
        return Objects(bytes, *table);
    }

    uint64_t count() const { return table_.count(); }
    uint64_t tableOffset() const { return table_.tableOffset(); }
    uint64_t trailerOffset() const { return table_.trailerOffset(); }

    // The offset the table gives, in range or not.
    uint64_t rawOffsetOf(uint64_t object) const { return table_.rawOffsetOf(bytes_, object); }

    // Where the object starts; nullopt where libplist finds none. It takes
    // any offset before the table, even one into the header.
    std::optional<uint64_t> offsetOf(uint64_t object) const {
        if (object >= count())
            return std::nullopt;
        const uint64_t offset = rawOffsetOf(object);
        if (offset >= tableOffset())
            return std::nullopt;
        return offset;
    }

    // The object's marker byte, the count it holds and where its contents
    // start; nullopt when the count runs past the objects.
    struct Head {
        uint8_t kind = 0;
        uint64_t count = 0;
        uint64_t contents = 0;
    };
    std::optional<Head> headOf(uint64_t object) const {
        const std::optional<uint64_t> offset = offsetOf(object);
        if (!offset)
            return std::nullopt;
        Head head{static_cast<uint8_t>(bytes_[*offset] >> 4),
                  static_cast<uint64_t>(bytes_[*offset] & 0xF), *offset + 1};
        if (head.count == 0xF) {
            // The count follows as an integer object: 0x1n, then 2^n bytes.
            if (head.contents >= tableOffset() || bytes_[head.contents] >> 4 != 0x1 ||
                (bytes_[head.contents] & 0xF) > 3)
                return std::nullopt;
            const size_t width = size_t(1) << (bytes_[head.contents] & 0xF);
            if (tableOffset() - head.contents - 1 < width)
                return std::nullopt;
            head.count = readBigEndian(bytes_, head.contents + 1, width);
            head.contents += 1 + width;
        }
        return head;
    }

    // The key objects a dictionary refers to; empty for any other object.
    std::vector<uint64_t> keysOf(uint64_t object) const {
        const std::optional<Head> head = headOf(object);
        if (!head || head->kind != 0xD ||
            head->count > (tableOffset() - head->contents) / table_.referenceSize() / 2)
            return {};
        std::vector<uint64_t> keys;
        keys.reserve(head->count);
        for (uint64_t k = 0; k < head->count; ++k)
            keys.push_back(readBigEndian(bytes_, head->contents + k * table_.referenceSize(),
                                         table_.referenceSize()));
        return keys;
    }

    // The string object's text in UTF-8 when it holds a NUL; nullopt otherwise.
    std::optional<std::string> textWithNul(uint64_t object) const {
        const std::optional<Head> head = headOf(object);
        if (!head || (head->kind != 0x5 && head->kind != 0x6))
            return std::nullopt;
        const uint64_t unitSize = head->kind == 0x6 ? 2 : 1;
        if (head->count > (tableOffset() - head->contents) / unitSize)
            return std::nullopt;
        const std::string_view text(reinterpret_cast<const char*>(&bytes_[head->contents]),
                                    head->count * unitSize);
        bool nul = false;
        for (size_t i = 0; i < text.size() && !nul; i += unitSize)
            nul = text[i] == 0 && (unitSize == 1 || text[i + 1] == 0);
        if (!nul)
            return std::nullopt;
        return unitSize == 2 ? utf8FromUtf16BigEndian(text) : std::string(text);
    }

private:
    Objects(const std::vector<uint8_t>& bytes, const BinaryPlistTable& table)
        : bytes_(bytes), table_(table) {}

    const std::vector<uint8_t>& bytes_;
    BinaryPlistTable table_;
};

void appendBigEndian(std::vector<uint8_t>& out, uint64_t value, size_t size) {
    for (size_t i = size; i-- > 0;)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void appendAsciiString(std::vector<uint8_t>& out, const std::string& text) {
    if (text.size() < 0xF) {
        out.push_back(static_cast<uint8_t>(0x50 | text.size()));
    } else {
        out.push_back(0x5F);
        out.push_back(0x10); // a one-byte count
        out.push_back(static_cast<uint8_t>(text.size()));
    }
    out.insert(out.end(), text.begin(), text.end());
}

} // namespace

std::optional<Marked> markBinary(const std::vector<uint8_t>& bytes) {
    const std::optional<Objects> found = Objects::read(bytes);
    if (!found)
        return std::nullopt;
    const Objects& objects = *found;
    std::map<uint64_t, size_t> markerOf; // key object -> its place in `keys`
    Marked marked;
    for (uint64_t object = 0; object < objects.count(); ++object) {
        for (uint64_t key : objects.keysOf(object)) {
            if (markerOf.count(key))
                continue;
            if (std::optional<std::string> text = objects.textWithNul(key)) {
                markerOf.emplace(key, marked.keys.size());
                marked.keys.push_back(std::move(*text));
            }
        }
    }
    if (markerOf.empty())
        return std::nullopt;
    // The objects stay where they are; the markers go after them, and a new
    // table of eight-byte offsets after those points the keys at the markers.
    marked.bytes.assign(bytes.begin(), bytes.begin() + static_cast<long>(objects.tableOffset()));
    // An offset into the old table or trailer stays one libplist refuses: the new table's.
    constexpr uint64_t kPastTheObjects = ~uint64_t(0);
    std::vector<uint64_t> offsets(objects.count());
    for (uint64_t object = 0; object < objects.count(); ++object) {
        const uint64_t offset = objects.rawOffsetOf(object);
        offsets[object] = offset < objects.tableOffset() ? offset : kPastTheObjects;
    }
    for (const auto& [key, index] : markerOf) {
        offsets[key] = marked.bytes.size();
        appendAsciiString(marked.bytes, markerPrefix() + std::to_string(index));
    }
    const uint64_t tableOffset = marked.bytes.size();
    for (uint64_t offset : offsets)
        appendBigEndian(marked.bytes, offset == kPastTheObjects ? tableOffset : offset, 8);
    const uint64_t trailer = objects.trailerOffset();
    marked.bytes.insert(marked.bytes.end(), bytes.begin() + static_cast<long>(trailer),
                        bytes.begin() + static_cast<long>(trailer + 24));
    marked.bytes[tableOffset + objects.count() * 8 + 6] = 8;
    appendBigEndian(marked.bytes, tableOffset, 8);
    return marked;
}

const std::string* textForMarker(const Marked& marked, std::string_view text) {
    const std::string& prefix = markerPrefix();
    if (!text.starts_with(prefix) || text.size() == prefix.size() ||
        text.size() > prefix.size() + 10)
        return nullptr;
    size_t index = 0;
    for (char c : text.substr(prefix.size())) {
        if (c < '0' || c > '9')
            return nullptr;
        index = index * 10 + static_cast<size_t>(c - '0');
    }
    return index < marked.keys.size() ? &marked.keys[index] : nullptr;
}

} // namespace pf::PlistBinaryKeys

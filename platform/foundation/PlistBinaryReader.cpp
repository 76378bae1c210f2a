/*
 * Reads a binary property list into a PlistValue in two passes over the object table. survey walks
 * from the top object, checking each object's bounds and catching cycles through the Surveying
 * state. For every object it records an expansion cost, container depth, whether it is a string
 * holding a NUL, and how many places use it. read then rejects the whole list if the root is such
 * a string, is too deep or expands past the limit. build decodes only surveyed objects, dropping
 * NUL strings and dictionary members whose key or value is one, and these are reported through
 * LeftOut. Objects used in more than one place are decoded once and copied from built_.
 */
#include "platform/foundation/PlistBinaryReader.h"

#include "platform/foundation/BinaryPlistTable.h"
#include "platform/foundation/PlistIntegers.h"
#include "platform/foundation/PlistReadLimits.h"
#include "platform/foundation/Utf8.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pf::PlistBinaryReader {

namespace {

using PlistReadLimits::kMaximumDepth;
using PlistReadLimits::kMaximumExpandedBytes;
using PlistReadLimits::maximumExpandedBytes;
using PlistReadLimits::valueCost;

// The object kinds, as the high half of the marker byte.
enum Marker : uint8_t {
    kSingleton = 0x0, // false 0x08, true 0x09
    kInteger = 0x1,
    kReal = 0x2,
    kDate = 0x3,
    kData = 0x4,
    kAscii = 0x5,
    kUtf16 = 0x6,
    kUid = 0x8,
    kArray = 0xA,
    kSet = 0xC, // read as an array, as other readers without sets do
    kDictionary = 0xD,
};

// StringWithNul marks strings left out of the result; Container marks arrays, sets and
// dictionaries.
enum class Kind : uint8_t { Scalar, String, StringWithNul, Container };
// Surveying marks an object on the current descent path; meeting it again means the object
// contains itself.
enum class State : uint8_t { Unseen, Surveying, Surveyed };

// What the first pass learnt of one object, in 8 bytes: a list may hold a table
// entry for every byte of its objects.
struct Survey {
    uint32_t expanded = 0; // PlistReadLimits' bytes, held at one past the bound
    uint16_t depth = 0;    // arrays and dictionaries down its deepest path, itself included
    State state : 2 = State::Unseen;
    Kind kind : 2 = Kind::Scalar;
    uint8_t places : 2 = 0;       // where the value is built, counted up to 2
    bool counted : 1 = false;     // left out, and counted in LeftOut once
    bool namedAtRoot : 1 = false; // a root key whose value was left out, listed once
};
// Bit-fields pack the state, kind, place count and flags beside the two counters, keeping one
// entry per table object small.
static_assert(sizeof(Survey) == 8);

// An object's marker, the count it carries (in its low half, or in the integer
// after it) and where its contents start.
struct Head {
    uint8_t marker = 0;
    uint64_t count = 0;
    uint64_t contents = 0;
    uint8_t kind() const { return marker >> 4; }
};

// Clamps at one past kMaximumExpandedBytes, so the total fits in uint32_t yet still compares as
// over the limit.
uint32_t saturatingAdd(uint32_t total, uint64_t more) {
    const uint64_t sum = uint64_t(total) + more;
    return static_cast<uint32_t>(std::min<uint64_t>(sum, kMaximumExpandedBytes + 1));
}

// Cuts to LeftOut::kShownBytes bytes, stepping back over UTF-8 continuation bytes so no character
// is split, then appends "...".
std::string shown(std::string_view text) {
    using PropertyList::LeftOut;
    if (text.size() <= LeftOut::kShownBytes)
        return std::string(text);
    size_t cut = LeftOut::kShownBytes;
    // text[cut] exists because the size exceeds kShownBytes.
    while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80)
        --cut; // not inside a character
    return std::string(text.substr(0, cut)) + "...";
}

class Reader {
public:
    // surveys_ holds one default (Unseen) entry per table object. end_ bounds every object read at
    // the start of the offset table.
    Reader(std::span<const uint8_t> bytes, const BinaryPlistTable& table,
           PropertyList::LeftOut* leftOut)
        : bytes_(bytes), table_(table), end_(table.tableOffset()), leftOut_(leftOut),
          surveys_(table.count()) {}

    std::optional<PlistValue> read() {
        const uint64_t top = table_.top();
        if (!survey(top, 0))
            return std::nullopt;
        const Survey& root = surveys_[top];
        // A root that is a NUL string would leave nothing to return, so the read fails rather than
        // yielding an empty value.
        if (root.kind == Kind::StringWithNul || root.depth > kMaximumDepth ||
            root.expanded > maximumExpandedBytes(bytes_.size()))
            return std::nullopt;
        // Nothing under the root can refer back to it without a cycle, which survey refuses, so
        // one place means it is never cached.
        surveys_[top].places = 1;
        return build(top);
    }

private:
    // The first pass: false when the object, or anything it refers to, is unsound.
    bool survey(uint64_t index, int containersAbove) {
        // Indices come from references in the file, so any of them may be out of range.
        if (index >= table_.count())
            return false;
        Survey& here = surveys_[index];
        if (here.state == State::Surveyed)
            return true;
        if (here.state == State::Surveying)
            return false; // it contains itself
        here.state = State::Surveying;
        const std::optional<Head> head = headOf(index);
        // The state is left at Surveying, but the false result ends the whole read.
        if (!head)
            return false;
        bool sound = false;
        if (head->kind() == kArray || head->kind() == kSet || head->kind() == kDictionary) {
            // Past the depth no list goes, and before the stack does.
            if (containersAbove >= kMaximumDepth)
                return false;
            surveys_[index].kind = Kind::Container;
            sound = head->kind() == kDictionary ? surveyDictionary(index, *head, containersAbove)
                                                : surveyArray(index, *head, containersAbove);
        } else {
            sound = surveyScalar(index, *head);
        }
        // Marked Surveyed even when unsound; the false return aborts the read, so the entry is
        // never used.
        surveys_[index].state = State::Surveyed;
        return sound;
    }

    bool surveyScalar(uint64_t index, const Head& head) {
        Survey& here = surveys_[index];
        // room is the byte count from the contents to the offset table; headOf keeps contents at
        // or before end_.
        const uint64_t room = end_ - head.contents;
        const unsigned low = head.marker & 0xF;
        switch (head.kind()) {
        case kSingleton:
            here.expanded = valueCost(0);
            return head.marker == 0x08 || head.marker == 0x09;
        case kInteger:
            here.expanded = valueCost(0);
            // Marker 0x13 has low 3, so 8 bytes must fit; low 4 is a 16-byte integer.
            return low <= 4 && (uint64_t(1) << low) <= room;
        case kReal:
            here.expanded = valueCost(0);
            // Only 4-byte (low 2) and 8-byte (low 3) reals are accepted.
            return (low == 2 || low == 3) && (uint64_t(1) << low) <= room;
        case kDate:
            here.expanded = valueCost(0);
            return head.marker == 0x33 && room >= 8;
        case kUid:
            // Read as {"CF$UID": n}: a dictionary of one member.
            here.expanded = static_cast<uint32_t>(valueCost(0) + valueCost(6) + valueCost(0));
            // low 0 to 7 gives a value of 1 to 8 bytes.
            return low + 1u <= 8 && low + 1u <= room;
        case kData:
            here.expanded = saturatingAdd(0, valueCost(head.count));
            return head.count <= room;
        case kAscii: {
            if (head.count > room)
                return false;
            const auto* text = bytes_.data() + head.contents;
            // Any zero byte in the text makes it a string to leave out.
            here.kind = std::memchr(text, 0, head.count) ? Kind::StringWithNul : Kind::String;
            here.expanded = saturatingAdd(0, valueCost(head.count));
            return true;
        }
        case kUtf16: {
            // count is in UTF-16 units of two bytes each, so it is compared against half the room.
            if (head.count > room / 2)
                return false;
            const std::string_view units = textOf(head);
            // The UTF-8 length yields the expansion cost without building the converted string.
            const std::optional<size_t> length = utf8LengthOfUtf16BigEndian(units);
            if (!length)
                return false; // an unpaired surrogate is no text
            bool nul = false;
            // A NUL is a unit whose two bytes are both zero, checked at even positions only.
            for (size_t i = 0; i + 1 < units.size() && !nul; i += 2)
                nul = units[i] == 0 && units[i + 1] == 0;
            here.kind = nul ? Kind::StringWithNul : Kind::String;
            here.expanded = saturatingAdd(0, valueCost(*length));
            return true;
        }
        default:
            return false;
        }
    }

    bool surveyArray(uint64_t index, const Head& head, int containersAbove) {
        // Each reference takes referenceSize bytes; too many for the remaining room fails before
        // any is read.
        if (head.count > (end_ - head.contents) / table_.referenceSize())
            return false;
        uint32_t expanded = static_cast<uint32_t>(valueCost(0));
        uint16_t depth = 0;
        for (uint64_t i = 0; i < head.count; ++i) {
            const uint64_t element = referenceAt(head, i);
            if (!survey(element, containersAbove + 1))
                return false;
            Survey& child = surveys_[element];
            // A left-out element adds no cost, no depth and no place, matching decodeArray's skip.
            if (child.kind == Kind::StringWithNul) {
                noteLeftOut(element, false, std::nullopt);
                continue;
            }
            expanded = saturatingAdd(expanded, child.expanded);
            depth = std::max(depth, child.depth);
            // places saturates at 2, which is all build needs to tell shared objects from single
            // ones.
            child.places = static_cast<uint8_t>(std::min(child.places + 1, 2));
        }
        finishContainer(index, expanded, depth);
        return true;
    }

    bool surveyDictionary(uint64_t index, const Head& head, int containersAbove) {
        // Keys come first and then values, so 2 × count references must fit.
        if (head.count > (end_ - head.contents) / table_.referenceSize() / 2)
            return false;
        uint32_t expanded = static_cast<uint32_t>(valueCost(0));
        uint16_t depth = 0;
        for (uint64_t i = 0; i < head.count; ++i) {
            const uint64_t key = referenceAt(head, i);
            if (!survey(key, containersAbove + 1))
                return false;
            Survey& keySurvey = surveys_[key];
            const bool keyLeftOut = keySurvey.kind == Kind::StringWithNul;
            // Keys must be strings; a key of any other kind fails the whole read.
            if (!keyLeftOut && keySurvey.kind != Kind::String)
                return false;
            // A left-out key drops its member, but its value is still surveyed below so that
            // unsound content still fails.
            if (keyLeftOut)
                noteLeftOut(key, true, std::nullopt);
            const uint64_t value = referenceAt(head, head.count + i);
            // keyPath_ records the keys leading to the value being surveyed, so noteLeftOut can
            // show where a string stood.
            keyPath_.push_back(key);
            const bool sound = survey(value, containersAbove + 1);
            keyPath_.pop_back();
            // The value goes with its key, but is checked all the same.
            if (!sound)
                return false;
            if (keyLeftOut)
                continue;
            Survey& child = surveys_[value];
            if (child.kind == Kind::StringWithNul) {
                noteLeftOut(value, false, key);
                // Once per key object: many members may share one long key.
                if (index == table_.top() && leftOut_ && !keySurvey.namedAtRoot) {
                    keySurvey.namedAtRoot = true;
                    leftOut_->rootKeysWithoutValue.push_back(text(key));
                }
                continue;
            }
            // A member costs its key plus its value, added to the dictionary's own valueCost(0)
            // base.
            expanded = saturatingAdd(saturatingAdd(expanded, keySurvey.expanded), child.expanded);
            depth = std::max(depth, child.depth);
            keySurvey.places = static_cast<uint8_t>(std::min(keySurvey.places + 1, 2));
            child.places = static_cast<uint8_t>(std::min(child.places + 1, 2));
        }
        finishContainer(index, expanded, depth);
        return true;
    }

    void finishContainer(uint64_t index, uint32_t expanded, uint16_t depth) {
        Survey& here = surveys_[index];
        here.expanded = expanded;
        // Depth is held at most one past kMaximumDepth, so it fits uint16_t and still reads as too
        // deep.
        here.depth = static_cast<uint16_t>(std::min<int>(depth + 1, kMaximumDepth + 1));
    }

    // Once per string object, however many places refer to it; the first few
    // with where they stood.
    void noteLeftOut(uint64_t index, bool isKey, std::optional<uint64_t> ownKey) {
        Survey& here = surveys_[index];
        // counted ensures one count per object, even for a string referred to from many places.
        if (!leftOut_ || here.counted)
            return;
        here.counted = true;
        ++leftOut_->count;
        // Beyond kKept items only the count grows, and no paths are built.
        if (leftOut_->first.size() >= PropertyList::LeftOut::kKept)
            return;
        PropertyList::LeftOut::Item item;
        for (uint64_t key : keyPath_)
            item.where.push_back(shownText(key));
        if (ownKey)
            item.where.push_back(shownText(*ownKey));
        item.text = shownText(index);
        item.isKey = isKey;
        leftOut_->first.push_back(std::move(item));
    }

    // The second pass, over surveyed objects only.
    PlistValue build(uint64_t index) {
        // Objects used in only one place skip the cache and its copy.
        const bool shared = surveys_[index].places > 1;
        if (shared) {
            if (auto cached = built_.find(index); cached != built_.end())
                return cached->second;
        }
        PlistValue value = decode(index);
        if (shared)
            built_.emplace(index, value);
        return value;
    }

    PlistValue decode(uint64_t index) {
        // survey already validated this head, so the optional holds a value.
        const Head head = *headOf(index);
        const unsigned low = head.marker & 0xF;
        switch (head.kind()) {
        case kSingleton:
            return PlistValue(head.marker == 0x09);
        case kInteger:
            // Survey kept low at most 4, so the width is 1 to 16 bytes.
            return integerAt(head.contents, size_t(1) << low);
        case kReal:
            return PlistValue(realAt(head.contents, low));
        case kDate:
            return PlistValue::date(realAt(head.contents, 3));
        case kUid: {
            PlistDictionary uid;
            uid.emplace("CF$UID", PlistIntegers::fromUnsigned(
                                      readBigEndian(bytes_, head.contents, low + 1u)));
            return PlistValue(std::move(uid));
        }
        case kData: {
            const auto* start = bytes_.data() + head.contents;
            return PlistValue::data(PlistData(start, start + head.count));
        }
        case kAscii:
        case kUtf16:
            return PlistValue(text(index));
        case kArray:
        case kSet:
            return decodeArray(head);
        default:
            // Only dictionaries reach here, since survey accepted no other kind.
            return decodeDictionary(head);
        }
    }

    PlistValue decodeArray(const Head& head) {
        PlistArray array;
        array.reserve(head.count);
        for (uint64_t i = 0; i < head.count; ++i) {
            const uint64_t element = referenceAt(head, i);
            // The same filter as surveyArray, so left-out strings never appear and places stay
            // consistent.
            if (surveys_[element].kind != Kind::StringWithNul)
                array.push_back(build(element));
        }
        return PlistValue(std::move(array));
    }

    PlistValue decodeDictionary(const Head& head) {
        PlistDictionary dictionary;
        for (uint64_t i = 0; i < head.count; ++i) {
            const uint64_t key = referenceAt(head, i);
            const uint64_t value = referenceAt(head, head.count + i);
            // The same filter as surveyDictionary. With a repeated key, insert_or_assign lets the
            // later value replace the earlier one.
            if (surveys_[key].kind == Kind::StringWithNul ||
                surveys_[value].kind == Kind::StringWithNul)
                continue;
            // Keys mostly come in order: the hint makes each insertion constant.
            PlistValue keyText = build(key);
            // The key was built as a text PlistValue; its string is moved out rather than copied.
            dictionary.insert_or_assign(dictionary.end(), std::move(*keyText.mutableText()),
                                        build(value));
        }
        return PlistValue(std::move(dictionary));
    }

    std::optional<Head> headOf(uint64_t index) const {
        const uint64_t offset = table_.rawOffsetOf(bytes_, index);
        // Offsets into the header, or at or past the offset table, are refused.
        if (offset < BinaryPlistTable::kHeader || offset >= end_)
            return std::nullopt;
        Head head;
        head.marker = bytes_[offset];
        head.count = head.marker & 0xF;
        head.contents = offset + 1;
        const uint8_t kind = head.kind();
        const bool counted = kind == kData || kind == kAscii || kind == kUtf16 || kind == kArray ||
                             kind == kSet || kind == kDictionary;
        if (!counted || head.count != 0xF)
            return head;
        // The count follows as an integer of 1, 2, 4 or 8 bytes.
        if (head.contents >= end_)
            return std::nullopt;
        const uint8_t countMarker = bytes_[head.contents];
        // The count integer must be 1, 2, 4 or 8 bytes wide, so its low nibble is 0 to 3.
        if ((countMarker >> 4) != kInteger || (countMarker & 0xF) > 3)
            return std::nullopt;
        const size_t width = size_t(1) << (countMarker & 0xF);
        // Marker 0x11 gives width 2, which needs two bytes after it before end_.
        if (end_ - head.contents - 1 < width)
            return std::nullopt;
        head.count = readBigEndian(bytes_, head.contents + 1, width);
        head.contents += 1 + width;
        return head;
    }

    uint64_t referenceAt(const Head& head, uint64_t position) const {
        const size_t width = table_.referenceSize();
        // The survey checked that all references fit before end_.
        return readBigEndian(bytes_, head.contents + position * width, width);
    }

    PlistValue integerAt(uint64_t at, size_t width) const {
        if (width == 16)
            return PlistIntegers::fromSixteenBytes(readBigEndian(bytes_, at, 8),
                                                   readBigEndian(bytes_, at + 8, 8));
        const uint64_t raw = readBigEndian(bytes_, at, width);
        // 1, 2 and 4 bytes are unsigned; 8 bytes hold negative numbers too.
        return PlistValue(static_cast<int64_t>(raw));
    }

    double realAt(uint64_t at, unsigned low) const {
        if (low == 2) {
            const auto raw = static_cast<uint32_t>(readBigEndian(bytes_, at, 4));
            float value = 0;
            // memcpy reinterprets the bits as an IEEE float, which is then widened to double.
            std::memcpy(&value, &raw, sizeof value);
            return value;
        }
        const uint64_t raw = readBigEndian(bytes_, at, 8);
        double value = 0;
        std::memcpy(&value, &raw, sizeof value);
        return value;
    }

    std::string_view textOf(const Head& head) const {
        const size_t unit = head.kind() == kUtf16 ? 2 : 1;
        // count × unit bytes, already checked against the room in the survey.
        return {reinterpret_cast<const char*>(bytes_.data() + head.contents), head.count * unit};
    }

    // A surveyed string object's text in UTF-8.
    std::string text(uint64_t index) const {
        const Head head = *headOf(index);
        const std::string_view raw = textOf(head);
        return head.kind() == kUtf16 ? utf8FromUtf16BigEndian(raw) : std::string(raw);
    }

    // The start of a string object's text as a message shows it, without reading the
    // rest: a key may be megabytes long, and stand at every level of a deep path.
    std::string shownText(uint64_t index) const {
        const Head head = *headOf(index);
        std::string_view raw = textOf(head);
        const size_t unit = head.kind() == kUtf16 ? 2 : 1;
        // One unit past kShownBytes is kept, so shown can tell whether the text was longer and add
        // "...".
        raw = raw.substr(0, (PropertyList::LeftOut::kShownBytes + 1) * unit);
        return shown(unit == 2 ? utf8FromUtf16BigEndian(raw) : std::string(raw));
    }

    std::span<const uint8_t> bytes_;
    const BinaryPlistTable& table_;
    const uint64_t end_; // objects lie before the offset table
    PropertyList::LeftOut* leftOut_;
    std::vector<Survey> surveys_;
    std::vector<uint64_t> keyPath_;                  // the keys down to the member being surveyed
    std::unordered_map<uint64_t, PlistValue> built_; // shared objects, built once
};

} // namespace

std::optional<PlistValue> read(std::span<const uint8_t> bytes, PropertyList::LeftOut* leftOut) {
    // The trailer and offset table are checked inside BinaryPlistTable::read.
    const std::optional<BinaryPlistTable> table = BinaryPlistTable::read(bytes);
    if (!table)
        return std::nullopt;
    // Items go into a local LeftOut that reaches the caller only on success, so a failed read
    // leaves *leftOut untouched.
    PropertyList::LeftOut found;
    std::optional<PlistValue> value = Reader(bytes, *table, &found).read();
    if (value && leftOut)
        *leftOut = std::move(found);
    return value;
}

} // namespace pf::PlistBinaryReader

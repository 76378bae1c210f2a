#include "bench/PlistShapes.h"

#include "platform/foundation/PlistValue.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/BinaryPlistBuilder.h"

#include <algorithm>
#include <array>
#include <random>
#include <string_view>

namespace pf::bench {

namespace {

using Build = std::function<std::vector<uint8_t>(size_t count)>;

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// The file of about the largest count that fits in `target` bytes: a straight-line estimate
// of the size against the count, a bracket around it, then halving the bracket to 0.1 %.
std::vector<uint8_t> largestWithin(size_t target, const Build& build) {
    const size_t smallest = build(1).size();
    if (smallest >= target) {
        return build(1);
    }
    const double perCount =
        std::max(1.0, static_cast<double>(build(128).size() - build(64).size()) / 64.0);
    const size_t estimate =
        1 + static_cast<size_t>(static_cast<double>(target - smallest) / perCount);
    const auto fits = [&](size_t count) { return build(count).size() <= target; };
    size_t low = std::max<size_t>(1, estimate - estimate / 8);
    size_t high = estimate + estimate / 8 + 1;
    while (low > 1 && !fits(low)) {
        high = low;
        low /= 2;
    }
    while (fits(high)) {
        low = high;
        high *= 2;
    }
    while (high - low > std::max<size_t>(1, low / 1024)) {
        const size_t middle = low + (high - low) / 2;
        (fits(middle) ? low : high) = middle;
    }
    return build(low);
}

// Lower-case letters, so a binary string is one ASCII object.
std::string letters(size_t length) {
    std::string text(length, 'a');
    for (size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char>('a' + i % 26);
    }
    return text;
}

// References wide enough for `objects`; four-byte offsets hold any file the bench makes.
test::BinaryPlistBuilder listFor(size_t objects) {
    size_t referenceSize = 1;
    while (referenceSize < 8 && objects >> (8 * referenceSize) != 0) {
        ++referenceSize;
    }
    test::BinaryPlistBuilder list;
    list.setWidths(4, referenceSize);
    return list;
}

std::vector<uint8_t> binaryManyKeys(size_t count) {
    test::BinaryPlistBuilder list = listFor(2 * count + 1);
    std::vector<std::pair<size_t, size_t>> members;
    for (size_t i = 0; i < count; ++i) {
        members.emplace_back(list.ascii("k" + std::to_string(i)),
                             list.integer(static_cast<int64_t>(i & 0x7F)));
    }
    return list.build(list.dictionary(members));
}

// Every key is its own table entry, all of them pointing at one key object; the values
// likewise at one integer.
std::vector<uint8_t> binaryRepeatedKeyEntries(size_t count) {
    test::BinaryPlistBuilder list = listFor(2 * count + 3);
    const size_t key = list.ascii("key");
    const size_t value = list.integer(1);
    std::vector<std::pair<size_t, size_t>> members;
    for (size_t i = 0; i < count; ++i) {
        members.emplace_back(list.alias(key), list.alias(value));
    }
    return list.build(list.dictionary(members));
}

std::vector<uint8_t> binaryRepeatedValueEntries(size_t count) {
    test::BinaryPlistBuilder list = listFor(count + 2);
    const size_t entry = list.ascii("entry");
    std::vector<size_t> elements;
    for (size_t i = 0; i < count; ++i) {
        elements.push_back(list.alias(entry));
    }
    return list.build(list.array(elements));
}

// One string of up to 256 KiB, half the file at most, and an array referring to it as
// often as the rest of the file allows: the file is small, its expanded size is not.
Build binarySharedString(size_t target) {
    const size_t length = std::min<size_t>(256 * 1024, target / 2);
    return [length](size_t count) {
        test::BinaryPlistBuilder list = listFor(2);
        const size_t shared = list.ascii(letters(length));
        return list.build(list.array(std::vector<size_t>(count, shared)));
    };
}

std::vector<uint8_t> binaryDeepNesting(size_t depth) {
    test::BinaryPlistBuilder list = listFor(depth);
    size_t inner = list.array({});
    for (size_t level = 1; level < depth; ++level) {
        inner = list.array({inner});
    }
    return list.build(inner);
}

// Keys such as "k12\0x" in one dictionary, which the top array refers to four times.
std::vector<uint8_t> binaryKeysWithNul(size_t count) {
    test::BinaryPlistBuilder list = listFor(2 * count + 2);
    std::vector<std::pair<size_t, size_t>> members;
    for (size_t i = 0; i < count; ++i) {
        members.emplace_back(list.ascii("k" + std::to_string(i) + std::string("\0x", 2)),
                             list.integer(static_cast<int64_t>(i & 0x7F)));
    }
    const size_t dictionary = list.dictionary(members);
    return list.build(list.array(std::vector<size_t>(4, dictionary)));
}

std::vector<uint8_t> xmlManyKeys(size_t count) {
    PlistDictionary dictionary;
    for (size_t i = 0; i < count; ++i) {
        dictionary.emplace("k" + std::to_string(i), static_cast<int64_t>(i % 100));
    }
    return bytesOf(PropertyList::toXml(PlistValue(std::move(dictionary))));
}

// By hand: the writer would indent each level by one more tab (a file quadratic in the
// depth), and building the value itself would recurse as deep.
std::vector<uint8_t> xmlDeepNesting(size_t depth) {
    std::string text = PropertyList::toXml(PlistValue(PlistArray{}));
    constexpr std::string_view kEmpty = "<array/>";
    std::string nested;
    nested.reserve(depth * 15);
    for (size_t level = 0; level < depth; ++level) {
        nested += "<array>";
    }
    for (size_t level = 0; level < depth; ++level) {
        nested += "</array>";
    }
    text.replace(text.find(kEmpty), kEmpty.size(), nested);
    return bytesOf(text);
}

// Strings of up to 64 KiB of words, with characters to escape and two-byte UTF-8 among them.
std::vector<uint8_t> xmlLongStrings(size_t words) {
    constexpr std::array<std::string_view, 10> kWords = {"pawn ",  "fare ", "board ",  "d\xC3\xA9 ",
                                                         "seat ",  "& ",    "<home> ", "race ",
                                                         "token ", "throw "};
    constexpr size_t kLongest = 64 * 1024;
    PlistArray strings(1);
    std::string text;
    for (size_t i = 0; i < words; ++i) {
        const std::string_view word = kWords[(i * 7 + i / 13) % kWords.size()];
        if (text.size() + word.size() > kLongest) {
            strings.back() = PlistValue(std::move(text));
            strings.emplace_back();
            text.clear();
        }
        text += word;
    }
    strings.back() = PlistValue(std::move(text));
    return bytesOf(PropertyList::toXml(PlistValue(std::move(strings))));
}

// Of every sign and number of digits.
std::vector<uint8_t> xmlManyIntegers(size_t count) {
    std::mt19937_64 random(1);
    PlistArray integers;
    integers.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const auto value = static_cast<int64_t>(random());
        integers.emplace_back(value >> (random() % 64));
    }
    return bytesOf(PropertyList::toXml(PlistValue(std::move(integers))));
}

PlistShape shape(std::string name, std::string format, Build build) {
    return {std::move(name), std::move(format),
            [build = std::move(build)](size_t bytes) { return largestWithin(bytes, build); }};
}

} // namespace

std::vector<PlistShape> plistShapes() {
    return {
        shape("many keys", "binary", binaryManyKeys),
        shape("repeated key entries", "binary", binaryRepeatedKeyEntries),
        shape("repeated value entries", "binary", binaryRepeatedValueEntries),
        {"shared string", "binary",
         [](size_t bytes) { return largestWithin(bytes, binarySharedString(bytes)); }},
        shape("deep nesting", "binary", binaryDeepNesting),
        shape("keys with NUL", "binary", binaryKeysWithNul),
        shape("many keys", "XML", xmlManyKeys),
        shape("deep nesting", "XML", xmlDeepNesting),
        shape("long strings", "XML", xmlLongStrings),
        shape("many integers", "XML", xmlManyIntegers),
    };
}

} // namespace pf::bench

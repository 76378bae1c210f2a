/*
 * Builds and checks the board lists from two property lists: load finds both files in the bundle,
 * loadFiles parses them, and fromValues fills a BoardLists and runs the checks. The steps run in a
 * fixed order (yard list, circle array, ring and home-path layout, yard indices), because each
 * later check reads what the earlier steps filled. The result holds the lists only when every step
 * passed. Otherwise it holds the first problem, prefixed with its file name. Missing numeric keys
 * read as 0, and numbers outside int range are clamped.
 */
#include "game/board/BoardLists.h"

#include "game/support/TextFormat.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <limits>

namespace {

// These names locate the files in the bundle and also prefix every message, so each error names
// the file it is about.
constexpr const char* kStartFile = "krogciStart.plist";
constexpr const char* kCirclesFile = "krogci.plist";

std::string problem(const char* file, const std::string& what) {
    return TextFormat::concat("board list ", file, ": ", what);
}

std::string unreadable(const std::string& path) {
    return TextFormat::concat("missing or not a property list (", path, ")");
}

// A missing key gives 0, the same as the BoardCircleEntry defaults. A 64-bit value outside int
// range is clamped instead of cast, e.g. 3000000000 becomes 2147483647, so it cannot wrap into a
// small or negative index.
int intFor(const pf::PlistValue& dictionary, const char* key) {
    const pf::PlistValue* value = dictionary.find(key);
    if (!value) {
        return 0;
    }
    const int64_t number = value->integerValue();
    if (number > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (number < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(number);
}

// Each field is read on its own, so a dictionary that lacks some keys still gives an entry. A name
// that is absent or not a string leaves the name empty.
BoardCircleEntry specFrom(const pf::PlistValue& dictionary) {
    BoardCircleEntry spec;
    spec.x = intFor(dictionary, "x");
    spec.y = intFor(dictionary, "y");
    if (const pf::PlistValue* name = dictionary.find("name"); name && name->isString()) {
        spec.name = name->stringValue();
    }
    spec.arrayIndex = intFor(dictionary, "arrayIndex");
    spec.rotation = intFor(dictionary, "rotation");
    spec.moveAsideWidth = intFor(dictionary, "moveAside.width");
    spec.moveAsideHeight = intFor(dictionary, "moveAside.height");
    return spec;
}

// A linear search that returns the first circle with that name, or -1. If a name appears twice,
// only its earliest position is ever found and checked.
int indexOf(const std::vector<BoardCircleEntry>& circles, const std::string& name) {
    for (size_t i = 0; i < circles.size(); ++i) {
        if (circles[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// E.g. seatName(".turn", 2) gives "p2.turn"; with ".end." and a step appended it gives "p3.end.1".
std::string seatName(const char* form, int seat) {
    return TextFormat::concat("p", seat, form);
}

// "krogciStart": four seats of four yard circles, in seat and slot order.
std::string readYards(const pf::PlistValue* start, BoardLists& lists) {
    if (!start) {
        return problem(kStartFile, "missing");
    }
    // Both the outer count and each seat's count must be exactly 4, so yards[seat - 1][slot - 1]
    // is always filled afterwards.
    if (!start->isArray() || start->array().size() != BoardLists::kSeats) {
        return problem(kStartFile, "must be an array of 4 seats of 4 yard circles");
    }
    for (int seat = 1; seat <= BoardLists::kSeats; ++seat) {
        const pf::PlistValue& yard = start->array()[seat - 1];
        if (!yard.isArray() || yard.array().size() != BoardLists::kYardSlots) {
            return problem(kStartFile,
                           TextFormat::concat("seat ", seat, " must hold exactly 4 yard circles"));
        }
        for (int slot = 1; slot <= BoardLists::kYardSlots; ++slot) {
            const pf::PlistValue& entry = yard.array()[slot - 1];
            if (!entry.isDictionary()) {
                return problem(kStartFile, TextFormat::concat("yard circle ", slot, " of seat ",
                                                              seat, " is not a dictionary"));
            }
            // Seat and slot come from the entry's place in the list, not from its contents, so
            // list order decides which seat owns which yard circle.
            lists.yards[seat - 1][slot - 1] = specFrom(entry);
        }
    }
    return {};
}

// "krogci": the circle array, each circle's index its position.
std::string readCircleArray(const pf::PlistValue* circles, BoardLists& lists) {
    if (!circles) {
        return problem(kCirclesFile, "missing");
    }
    if (!circles->isArray()) {
        return problem(kCirclesFile, "must be an array of circles");
    }
    // An empty array passes here; the count check in checkRingAndHomePaths rejects it.
    for (size_t i = 0; i < circles->array().size(); ++i) {
        const pf::PlistValue& entry = circles->array()[i];
        if (!entry.isDictionary()) {
            return problem(kCirclesFile, TextFormat::concat("entry ", i, " is not a dictionary"));
        }
        lists.circles.push_back(specFrom(entry));
        // The position is the index; whatever the list says is overridden.
        lists.circles.back().arrayIndex = static_cast<int>(i);
    }
    return {};
}

// The ring of 48 holds each seat's entry and turning circles; each seat's home path follows
// the ring at four consecutive indices, as a token walks it by index + 1.
std::string checkRingAndHomePaths(const BoardLists& lists) {
    constexpr int kRingSize = BoardLists::kRingSize;
    constexpr int kHomePathLength = BoardLists::kHomePathLength;
    const int count = static_cast<int>(lists.circles.size());
    // There must be 48 ring circles plus 4 seats × 4 home circles, so at least 64; any further
    // circles are accepted.
    if (count < kRingSize + BoardLists::kSeats * kHomePathLength) {
        return problem(kCirclesFile, TextFormat::concat("holds ", count,
                                                        " circles; the ring of 48 and four home "
                                                        "paths of 4 need at least 64"));
    }
    for (int seat = 1; seat <= BoardLists::kSeats; ++seat) {
        for (const char* ringForm : {".start", ".turn"}) {
            const std::string name = seatName(ringForm, seat);
            const int at = indexOf(lists.circles, name);
            // "pN.start" and "pN.turn" must sit at positions 0 to 47. A missing name gives -1 and
            // fails the same test.
            if (at < 0 || at >= kRingSize) {
                return problem(kCirclesFile,
                               TextFormat::concat("needs the ring circle \"", name, "\""));
            }
        }
        // The path is anchored where "pN.end.1" sits, and step k must be at first + k - 1, off the
        // ring. Example: p1.end.1 at 48 requires p1.end.2 at 49, p1.end.3 at 50 and p1.end.4 at
        // 51. A missing p1.end.1 (first = -1) fails every step.
        const int first = indexOf(lists.circles, seatName(".end.1", seat));
        for (int step = 1; step <= kHomePathLength; ++step) {
            const std::string name = TextFormat::concat(seatName(".end.", seat), step);
            const int at = indexOf(lists.circles, name);
            if (at < kRingSize || first < 0 || at != first + step - 1) {
                return problem(kCirclesFile,
                               TextFormat::concat(
                                   "the home path of seat ", seat, " must follow the ring as \"",
                                   seatName(".end.1", seat), "\" to \"", seatName(".end.4", seat),
                                   "\" at consecutive indices"));
            }
        }
    }
    return {};
}

// A yard token carries its yard circle's index; lookups by index must never find it on the
// ring or a home path.
std::string checkYardIndices(const BoardLists& lists) {
    constexpr int kYardSlots = BoardLists::kYardSlots;
    const int count = static_cast<int>(lists.circles.size());
    for (int seat = 1; seat <= BoardLists::kSeats; ++seat) {
        for (int slot = 1; slot <= kYardSlots; ++slot) {
            const BoardCircleEntry& yard = lists.yards[seat - 1][slot - 1];
            if (yard.arrayIndex < 0) {
                return problem(kStartFile,
                               TextFormat::concat("yard circle ", slot, " of seat ", seat,
                                                  " has the negative index ", yard.arrayIndex));
            }
            // Yard indices must lie past the whole circle array. With 64 circles, 63 or lower
            // collides with a ring or home circle, while 64 and up is free.
            if (yard.arrayIndex < count) {
                return problem(kStartFile,
                               TextFormat::concat("yard circle ", slot, " of seat ", seat,
                                                  " has index ", yard.arrayIndex,
                                                  ", which a circle of krogci already has"));
            }
            // Two yard circles with one index would put two tokens on one place.
            for (int earlier = 0; earlier < (seat - 1) * kYardSlots + slot - 1; ++earlier) {
                // Slots are numbered across seats as (seat - 1) × 4 + slot - 1, and only earlier
                // slots are compared, so each pair is checked once. E.g. seat 2 slot 3 is slot 6,
                // compared with slots 0 to 5 through earlier / 4 and earlier % 4.
                const BoardCircleEntry& other =
                    lists.yards[earlier / kYardSlots][earlier % kYardSlots];
                if (other.arrayIndex == yard.arrayIndex) {
                    return problem(kStartFile,
                                   TextFormat::concat("yard circle ", slot, " of seat ", seat,
                                                      " repeats the index ", yard.arrayIndex));
                }
            }
        }
    }
    return {};
}

} // namespace

BoardListsResult BoardLists::load(const pf::Bundle& bundle) {
    return loadFiles(bundle.pathByAppending(kStartFile), bundle.pathByAppending(kCirclesFile));
}

BoardListsResult BoardLists::loadFiles(const std::string& startPath,
                                       const std::string& circlesPath) {
    // The start list is read first; if it cannot be read, the circle file is never opened.
    const std::optional<pf::PlistValue> start = pf::PropertyList::readFile(startPath);
    if (!start) {
        return {std::nullopt, problem(kStartFile, unreadable(startPath))};
    }
    const std::optional<pf::PlistValue> circles = pf::PropertyList::readFile(circlesPath);
    if (!circles) {
        return {std::nullopt, problem(kCirclesFile, unreadable(circlesPath))};
    }
    return fromValues(&*start, &*circles);
}

BoardListsResult BoardLists::fromValues(const pf::PlistValue* start,
                                        const pf::PlistValue* circles) {
    // The lists are filled in place and moved into the result only after the last check. So a
    // failed result never carries half-filled lists, and ok() is false exactly when error is
    // non-empty.
    BoardLists lists;
    BoardListsResult result;
    // Each step reads or checks what the ones before it gave; the first problem is the one told.
    if (result.error = readYards(start, lists); !result.error.empty()) {
        return result;
    }
    if (result.error = readCircleArray(circles, lists); !result.error.empty()) {
        return result;
    }
    if (result.error = checkRingAndHomePaths(lists); !result.error.empty()) {
        return result;
    }
    if (result.error = checkYardIndices(lists); !result.error.empty()) {
        return result;
    }
    result.lists = std::move(lists);
    return result;
}

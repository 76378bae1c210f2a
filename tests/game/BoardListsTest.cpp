/*
 * Exercises BoardLists validation on in-memory property-list values and on files. Helpers build a
 * well-formed start list of four seats with four yard circles each, and a well-formed 64-entry
 * circle list. Each case damages one of them in a single way, then checks that
 * BoardLists::fromValues either accepts the pair or returns an error naming the file at fault.
 * File loading is checked for missing and torn files, and for the shipped resources found through
 * the PAWNFARE_RESOURCES environment variable.
 */
#include "game/board/BoardLists.h"
#include "game/support/TextFormat.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

using pf::PlistArray;
using pf::PlistDictionary;
using pf::PlistValue;

namespace {

// One circle dictionary with name, arrayIndex and position; x and y default to 0 because these
// checks never depend on placement.
PlistValue circle(const std::string& name, int index, int x = 0, int y = 0) {
    return PlistDictionary{{"name", name}, {"arrayIndex", index}, {"x", x}, {"y", y}};
}

// Four seats in order, each holding four yard circles named p<seat>.home.<slot> with index 100 +
// seat*10 + slot. For example, seat 3, slot 4 gives 134, and every index is distinct and above the
// ring's 64 positions.
PlistValue validStart() {
    PlistArray seats;
    for (int seat = 1; seat <= 4; ++seat) {
        PlistArray yard;
        for (int slot = 1; slot <= 4; ++slot) {
            yard.push_back(
                circle(TextFormat::concat("p", seat, ".home.", slot), 100 + seat * 10 + slot));
        }
        seats.push_back(yard);
    }
    return seats;
}

// Builds 48 ring circles named o, placing each seat's entry circle p<seat>.start at (seat - 1) *
// 12 and its turn circle at (entry + 46) mod 48, two places before the entry. Seat 1 gets start 0
// and turn 46; seat 2 gets 12 and 10. Then 16 home-path circles p<seat>.end.1 to .4 fill positions
// 48 to 63 in seat order.
PlistArray validCircles() {
    PlistArray ring;
    for (int i = 0; i < 48; ++i) {
        // Every arrayIndex is 0 because the loader takes a ring circle's index from its position.
        ring.push_back(circle("o", 0));
    }
    for (int seat = 1; seat <= 4; ++seat) {
        const int entry = (seat - 1) * 12;
        *ring[entry].mutableDictionary() =
            circle(TextFormat::concat("p", seat, ".start"), 0).dictionary();
        *ring[(entry + 46) % 48].mutableDictionary() =
            circle(TextFormat::concat("p", seat, ".turn"), 0).dictionary();
    }
    for (int seat = 1; seat <= 4; ++seat) {
        for (int step = 1; step <= 4; ++step) {
            ring.push_back(circle(TextFormat::concat("p", seat, ".end.", step), 0));
        }
    }
    return ring;
}

// Wraps the circle array in a local PlistValue so both lists can be passed to fromValues as
// pointers.
BoardListsResult check(const PlistValue& start, const PlistArray& circles) {
    const PlistValue list = circles;
    return BoardLists::fromValues(&start, &list);
}

// Builds a gtest parameter name by replacing each non-alphanumeric character with an underscore,
// so three seats becomes three_seats; the cast to unsigned char keeps isalnum defined for negative
// char values.
template <typename Case> std::string caseName(const ::testing::TestParamInfo<Case>& param) {
    std::string name = param.param.what;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

} // namespace

TEST(BoardLists, ValidListsGiveYardsInSeatOrderAndIndicesByPosition) {
    PlistArray circles = validCircles();
    (*circles[5].mutableDictionary())["arrayIndex"] = 77; // overridden by its position
    (*circles[5].mutableDictionary())["rotation"] = -1;
    (*circles[5].mutableDictionary())["moveAside.width"] = 1;
    (*circles[5].mutableDictionary())["moveAside.height"] = -1;
    const BoardListsResult result = check(validStart(), circles);
    ASSERT_TRUE(result.ok()) << result.error;
    // 48 ring circles plus 16 home-path circles.
    EXPECT_EQ(result.lists->circles.size(), 64u);
    for (size_t j = 0; j < result.lists->circles.size(); ++j) {
        EXPECT_EQ(result.lists->circles[j].arrayIndex, static_cast<int>(j));
    }
    EXPECT_EQ(result.lists->circles[5].rotation, -1);
    EXPECT_EQ(result.lists->circles[5].moveAsideWidth, 1);
    EXPECT_EQ(result.lists->circles[5].moveAsideHeight, -1);
    EXPECT_EQ(result.lists->yards[2][3].name, "p3.home.4");
    // Yard indices are kept as listed: seat 3, slot 4 stays 134.
    EXPECT_EQ(result.lists->yards[2][3].arrayIndex, 134);
}

TEST(BoardLists, MissingKeysReadAsZero) {
    PlistArray circles = validCircles();
    *circles[3].mutableDictionary() = PlistDictionary{};
    const BoardListsResult result = check(validStart(), circles);
    ASSERT_TRUE(result.ok()) << result.error;
    const BoardCircleEntry& spec = result.lists->circles[3];
    EXPECT_EQ(spec.x, 0);
    EXPECT_EQ(spec.rotation, 0);
    EXPECT_EQ(spec.name, "");
}

// A description, which also becomes the test name, and a function that damages a valid start list
// in place.
struct BrokenStart {
    const char* what;
    std::function<void(PlistValue&)> damage;
    friend void PrintTo(const BrokenStart& c, std::ostream* out) { *out << c.what; }
};

class BoardListsBrokenStart : public ::testing::TestWithParam<BrokenStart> {};

// Whatever the damage to the start list, the error must name krogciStart.plist.
TEST_P(BoardListsBrokenStart, IsAnErrorNamingTheStartList) {
    PlistValue start = validStart();
    GetParam().damage(start);
    const BoardListsResult result = check(start, validCircles());
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("krogciStart.plist"), std::string::npos) << result.error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoardListsBrokenStart,
    ::testing::Values(
        BrokenStart{"not an array", [](PlistValue& v) { v = PlistDictionary{}; }},
        BrokenStart{"three seats", [](PlistValue& v) { v.mutableArray()->pop_back(); }},
        BrokenStart{"five seats", [](PlistValue& v) { v.mutableArray()->push_back(v.array()[0]); }},
        BrokenStart{"a seat of three",
                    [](PlistValue& v) { (*v.mutableArray())[1].mutableArray()->pop_back(); }},
        BrokenStart{"a seat that is no array",
                    [](PlistValue& v) { (*v.mutableArray())[3] = "seat"; }},
        BrokenStart{"a circle that is no dictionary",
                    [](PlistValue& v) { (*(*v.mutableArray())[0].mutableArray())[2] = 5; }},
        BrokenStart{
            "a yard index on the ring",
            [](PlistValue& v) {
                (*(*(*v.mutableArray())[0].mutableArray())[0].mutableDictionary())["arrayIndex"] =
                    12;
            }},
        BrokenStart{
            "a negative yard index",
            [](PlistValue& v) {
                (*(*(*v.mutableArray())[2].mutableArray())[1].mutableDictionary())["arrayIndex"] =
                    -3;
            }},
        BrokenStart{
            "a yard index repeated in another seat",
            [](PlistValue& v) {
                // Copies seat 1, slot 1's index, 111, into seat 4, slot 3, so two yard circles
                // share an index.
                const PlistValue first = (*(*(*v.mutableArray())[0].mutableArray())[0]
                                               .mutableDictionary())["arrayIndex"];
                (*(*(*v.mutableArray())[3].mutableArray())[2].mutableDictionary())["arrayIndex"] =
                    first;
            }}),
    caseName<BrokenStart>);

struct BrokenCircles {
    const char* what;
    std::function<void(PlistArray&)> damage;
    friend void PrintTo(const BrokenCircles& c, std::ostream* out) { *out << c.what; }
};

class BoardListsBrokenCircles : public ::testing::TestWithParam<BrokenCircles> {};

TEST_P(BoardListsBrokenCircles, IsAnErrorNamingTheCircleList) {
    PlistArray circles = validCircles();
    GetParam().damage(circles);
    const BoardListsResult result = check(validStart(), circles);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("krogci.plist"), std::string::npos) << result.error;
}

// Damages: erasing one entry leaves 63; position 12 loses p2.start; position 46 loses p1.turn;
// swapping 49 and 50 puts p1.end.3 before p1.end.2; position 63 loses p4.end.4.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardListsBrokenCircles,
    ::testing::Values(
        BrokenCircles{"empty", [](PlistArray& c) { c.clear(); }},
        BrokenCircles{"short ring", [](PlistArray& c) { c.erase(c.begin() + 10); }},
        BrokenCircles{"an entry that is no dictionary", [](PlistArray& c) { c[7] = "o"; }},
        BrokenCircles{"no entry circle", [](PlistArray& c) { c[12] = circle("o", 0); }},
        BrokenCircles{"no turn circle", [](PlistArray& c) { c[46] = circle("o", 0); }},
        BrokenCircles{"home path out of order", [](PlistArray& c) { std::swap(c[49], c[50]); }},
        BrokenCircles{"home path missing a circle", [](PlistArray& c) { c[63] = circle("o", 0); }}),
    caseName<BrokenCircles>);

TEST(BoardLists, MissingOrUnreadableFilesNameTheFile) {
    // A per-process temporary folder, named with the process id, keeps concurrent runs from
    // sharing files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / TextFormat::concat("boardlists-", ::getpid());
    std::filesystem::create_directories(folder);
    const std::string start = (folder / "krogciStart.plist").string();
    const std::string circles = (folder / "krogci.plist").string();

    // Neither file exists yet; the error names the start list with its full path.
    BoardListsResult result = BoardLists::loadFiles(start, circles);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error,
              "board list krogciStart.plist: missing or not a property list (" + start + ")");

    ASSERT_TRUE(pf::PropertyList::writeFileAtomically(start, validStart()));
    // The start list now exists, but the circle file is cut off mid-document, so the error moves
    // to krogci.plist.
    std::ofstream(circles) << "<plist><array><dict>"; // torn file
    result = BoardLists::loadFiles(start, circles);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error,
              "board list krogci.plist: missing or not a property list (" + circles + ")");

    ASSERT_TRUE(pf::PropertyList::writeFileAtomically(circles, PlistValue(validCircles())));
    result = BoardLists::loadFiles(start, circles);
    EXPECT_TRUE(result.ok()) << result.error;
    std::filesystem::remove_all(folder);
}

TEST(BoardLists, TheShippedListsAreValid) {
    // Needs PAWNFARE_RESOURCES set; only a lower bound of 64 circles is required of the shipped
    // list.
    const char* resources = std::getenv("PAWNFARE_RESOURCES");
    ASSERT_NE(resources, nullptr);
    const BoardListsResult result = BoardLists::load(pf::Bundle(resources));
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_GE(result.lists->circles.size(), 64u);
}

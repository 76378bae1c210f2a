// The board generator on the committed description and on damaged copies of it: a damaged
// description must fail with a message that says what is wrong, never give a broken board.

#include "tools/boardgen/BoardDescription.h"
#include "tools/boardgen/BoardLayout.h"
#include "tools/boardgen/BoardPlistWriter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

namespace {

using namespace pf::boardgen;

// Reads the board description from the directory in PAWNFARE_SOURCE_DIR; when the variable is
// unset the path starts at the filesystem root, and an unreadable file yields an empty string,
// which the tests check before using it.
std::string committedDescription() {
    const char* source = std::getenv("PAWNFARE_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : "") + "/resources/boards/cross.board");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the first occurrence of `from` after the map starts.
std::string replaceInMap(std::string text, const std::string& from, const std::string& to) {
    // If the map header is missing, `map` is npos and the search from npos also returns npos, so
    // both misses take the failure path below and leave the text unchanged.
    const auto map = text.find("\nmap\n");
    const auto at = text.find(from, map);
    if (map == std::string::npos || at == std::string::npos) {
        ADD_FAILURE() << "\"" << from << "\" is not in the map";
        return text;
    }
    return text.replace(at, from.size(), to);
}

std::string replaceLine(std::string text, const std::string& from, const std::string& to) {
    // Surrounding the line with newlines matches only a whole line, so "cell 56" cannot hit "cell
    // 560"; the first and last lines of the file can never match.
    const auto at = text.find("\n" + from + "\n");
    if (at == std::string::npos) {
        ADD_FAILURE() << "no line \"" << from << "\"";
        return text;
    }
    // Starts one past the leading newline so both newlines survive and only the line's own text is
    // swapped.
    return text.replace(at + 1, from.size(), to);
}

// Runs the whole generator short of writing files; the error of the first step that fails.
std::string generate(const std::string& text, BoardLayout* out = nullptr) {
    // Stops at the first failing step and returns the message that step wrote to `error`; an empty
    // result means every step passed.
    std::istringstream in(text);
    std::string error;
    const auto description = parseBoardDescription(in, error);
    if (!description) {
        return error;
    }
    const auto layout = buildBoardLayout(*description, error);
    if (!layout || !checkBoardLayout(*layout, error)) {
        return error;
    }
    // The layout is copied out only on success, so a failing call leaves `*out` untouched.
    if (out) {
        *out = *layout;
    }
    return "";
}

TEST(BoardDescriptionTest, CommittedDescriptionMakesTheWholeBoard) {
    const std::string text = committedDescription();
    ASSERT_FALSE(text.empty()) << "cannot read resources/boards/cross.board";
    BoardLayout layout;
    ASSERT_EQ(generate(text, &layout), "");
    // The index 47 and the yard at [2][3] check order as well as count: the ring starts at p1's
    // start circle, and seat three's fourth yard circle gets array index 304.
    EXPECT_EQ(layout.circles.size(), 64u);
    ASSERT_EQ(layout.yards.size(), 4u);
    EXPECT_EQ(layout.circles.front().name, "p1.start");
    EXPECT_EQ(layout.circles[47].name, "p1.turn");
    EXPECT_EQ(layout.yards[2][3].name, "p3.home.4");
    EXPECT_EQ(layout.yards[2][3].arrayIndex, 304);
}

TEST(BoardDescriptionTest, WrittenListsAreWellFormedPropertyLists) {
    BoardLayout layout;
    ASSERT_EQ(generate(committedDescription(), &layout), "");
    const std::string circles = circleArrayPlist(layout);
    const std::string yards = yardArraysPlist(layout);
    EXPECT_TRUE(circles.starts_with("<?xml"));
    EXPECT_NE(circles.find("<key>moveAside.width</key>"), std::string::npos);
    // Yard circles are written without any moveAside keys, unlike the ring circles in the other
    // list.
    EXPECT_EQ(yards.find("moveAside"), std::string::npos) << "yard circles do not step aside";
    EXPECT_NE(yards.find("<string>p4.home.1</string>"), std::string::npos);
}

// One damage case: `what` labels it and names the generated test, `damage` rewrites the committed
// text, and `expectedInMessage` is a substring the error must contain.
struct Damage {
    const char* what;
    std::function<std::string(const std::string&)> damage;
    const char* expectedInMessage;
};

class DamagedDescriptionTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedDescriptionTest, FailsWithAMessage) {
    const std::string text = committedDescription();
    ASSERT_FALSE(text.empty());
    const std::string error = generate(GetParam().damage(text));
    // Rejection alone is not enough; the next check also requires the message to name the problem.
    ASSERT_NE(error, "") << "a damaged board was accepted";
    EXPECT_NE(error.find(GetParam().expectedInMessage), std::string::npos) << error;
}

std::string unknownKeyword(const std::string& text) {
    return replaceLine(text, "cell 56", "cells 56");
}
std::string shortMapRow(const std::string& text) {
    return replaceInMap(text, "S3 oo oo oo oo oo .. ", "S3 oo oo oo oo .. ");
}
std::string mapWithoutEnd(const std::string& text) {
    // Drops the last "end" and everything after it; with no "end" in the text, rfind gives npos
    // and the whole text comes back unchanged, so the case fails as accepted.
    return text.substr(0, text.rfind("end"));
}
std::string gapInTheRing(const std::string& text) {
    return replaceInMap(text, "S3 oo", "S3 ..");
}
std::string turnAfterEntry(const std::string& text) {
    // Swaps seat four's turn and entry codes so the turn circle follows the entry.
    return replaceInMap(text, "T4 S4", "S4 T4");
}
std::string twoEntries(const std::string& text) {
    // Turns the first T1 after the map header into S1, so seat one has two entry cells.
    return replaceInMap(text, "T1", "S1");
}
std::string shortHomePath(const std::string& text) {
    return replaceInMap(text, "H2 oo", ".. oo");
}
std::string yardIndicesInside(const std::string& text) {
    return replaceLine(text, "yard-index-base 100", "yard-index-base 10");
}
std::string cornersUnderStartButton(const std::string& text) {
    return replaceLine(text, "inner-corner-pull 38", "inner-corner-pull 0");
}
std::string yardUnderPlate(const std::string& text) {
    // The pattern spans a newline, so it shifts seat four's yard cells one column right only where
    // that row is followed by a row starting with "..".
    return replaceInMap(text, "Y4 Y4 .. ..\n..", ".. Y4 Y4 ..\n..");
}
std::string unknownCellCode(const std::string& text) {
    return replaceInMap(text, "T2", "X2");
}

// Test names allow only letters, digits and underscores, so "a gap in the ring" becomes
// "a_gap_in_the_ring"; distinct labels keep the names unique.
std::string damageName(const ::testing::TestParamInfo<Damage>& param) {
    std::string name;
    for (const char c : std::string(param.param.what)) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedDescriptionTest,
    ::testing::Values(
        Damage{"unknown keyword", unknownKeyword, "line "},
        Damage{"short map row", shortMapRow, "cells, expected"},
        Damage{"map without end", mapWithoutEnd, "without end"},
        Damage{"a gap in the ring", gapInTheRing, "ring"},
        Damage{"turn after the entry", turnAfterEntry, "turn circle"},
        Damage{"two entries for a seat", twoEntries, "exactly one"},
        Damage{"short home path", shortHomePath, "home path"},
        Damage{"yard indices inside the circle array", yardIndicesInside, "yard-index-base"},
        Damage{"inner corners under the start button", cornersUnderStartButton, "start button"},
        Damage{"yard under a plate", yardUnderPlate, "plate"},
        Damage{"unknown cell code", unknownCellCode, "unknown cell code"}),
    damageName);

} // namespace

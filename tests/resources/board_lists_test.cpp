// Checks the generated board lists krogci.plist and krogciStart.plist in the built resource
// folder against the rules the game relies on.

#include <gtest/gtest.h>

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// One position on the board as the tests use it. readCircle fills it from a plist dictionary and
// turns the stored corner into the centre kept in x and y. The two aside fields stay 0 for yard
// circles, because those are read without them.
struct Circle {
    std::string name;
    double x = 0; // centre
    double y = 0;
    int index = 0;
    // Counted in quarter turns as facing() reads them; TokensFaceAlongThePath allows only -1 to 3.
    int rotation = 0;
    // Read from the keys "moveAside.width" and "moveAside.height". For the circle list each must
    // be -1, 0 or 1, and the two may not both be 0.
    int asideWidth = 0;
    int asideHeight = 0;
};

// An axis-aligned rectangle in screen points, given as its top-left corner and size; what names it
// in failure messages.
struct Box {
    const char* what;
    double x, y, width, height;
};

// The diameter of every circle. Two centres at least this far apart do not overlap, and half of it
// turns a stored corner into a centre.
constexpr double kCircle = 40;
// The point the clockwise, outward and inward checks measure from: half of the 768 by 1024 screen
// the overlap test bounds circles to.
constexpr double kBoardCentreX = 384;
constexpr double kBoardCentreY = 512;
// The first 48 entries of krogci.plist form the closed ring; entries 48 to 63 are the four home
// paths.
constexpr int kRing = 48;

// Plates with the 5 points their labels and balloons reach beyond their boxes.
const std::vector<Box> kPlates = {
    {"plate 1", 634, -5, 139, 219},
    {"plate 2", 554, 890, 219, 139},
    {"plate 3", -5, 810, 139, 219},
    {"plate 4", -5, -5, 219, 139},
};
// Boxes every circle must keep clear of, checked together with kPlates in
// NoCircleOverlapsAnotherOrAPlateOrAButton.
const std::vector<Box> kButtons = {
    {"start button", 318, 441, 132, 132},
    {"centre button", 328, 451, 112, 112},
    {"settings button", 359, 954, 50, 50},
    {"promotion button", 359, 20, 50, 50},
};

// Returns an empty string when the variable is unset; SetUp fails on that before any file is
// opened.
std::string resourceFolder() {
    const char* folder = std::getenv("PAWNFARE_RESOURCES");
    return folder ? folder : "";
}

// Lets a unique_ptr free a whole libplist tree with plist_free when the pointer goes out of scope.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Reads the whole file into memory and parses it with libplist. A missing, empty or unparsable
// file yields a null pointer, which SetUp asserts against.
PlistPtr readPlist(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    plist_t root = nullptr;
    // Zero bytes skip the parser, so root stays null and the caller sees a null PlistPtr.
    if (!bytes.empty()) {
        plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    }
    return PlistPtr(root);
}

// Gives a value only when the key exists and holds an unsigned-integer node. An absent key, a
// string or a real gives nullopt, so readCircle can name the key in its failure message.
std::optional<int> integerAt(plist_t dict, const char* key) {
    plist_t node = plist_dict_get_item(dict, key);
    if (!node || plist_get_node_type(node) != PLIST_UINT) {
        return std::nullopt;
    }
    uint64_t value = 0;
    plist_get_uint_val(node, &value);
    // Going through int64_t before narrowing means a stored value with all bits set reads back as
    // -1, a rotation the tests accept.
    return static_cast<int>(static_cast<int64_t>(value));
}

// Reads one circle dictionary; reports what is missing through gtest.
Circle readCircle(plist_t dict, bool withAside) {
    // All checks here are non-fatal EXPECTs, so one run reports every malformed dictionary. A bad
    // entry still yields a Circle with an empty name or zero fields.
    Circle circle;
    EXPECT_EQ(plist_get_node_type(dict), PLIST_DICT);
    plist_t name = plist_dict_get_item(dict, "name");
    EXPECT_TRUE(name && plist_get_node_type(name) == PLIST_STRING);
    if (name && plist_get_node_type(name) == PLIST_STRING) {
        char* text = nullptr;
        plist_get_string_val(name, &text);
        // libplist allocates the string. It is copied into name and then released with std::free,
        // which also accepts a null text.
        circle.name = text ? text : "";
        std::free(text);
    }
    // A dotted key such as "moveAside.width" is looked up whole, as one key of the same
    // dictionary, not as a nested path.
    std::vector<const char*> keys = {"x", "y", "arrayIndex", "rotation"};
    // Only krogci.plist circles carry step-aside offsets. Yard circles are read with withAside
    // false.
    if (withAside) {
        keys.push_back("moveAside.width");
        keys.push_back("moveAside.height");
    }
    std::map<std::string, int> values;
    for (const char* key : keys) {
        const auto value = integerAt(dict, key);
        EXPECT_TRUE(value.has_value()) << circle.name << " lacks the integer " << key;
        // A missing key stores 0, so later checks still run on this circle.
        values[key] = value.value_or(0);
    }
    // The lists store the top-left corner of a 40-point circle. For example, x 100 gives a centre
    // x of 120.
    circle.x = values["x"] + kCircle / 2;
    circle.y = values["y"] + kCircle / 2;
    circle.index = values["arrayIndex"];
    circle.rotation = values["rotation"];
    // For yard circles these keys were never read, so operator[] inserts 0 here and both aside
    // fields stay 0.
    circle.asideWidth = values["moveAside.width"];
    circle.asideHeight = values["moveAside.height"];
    return circle;
}

// This is the centre-to-centre distance; two circles overlap when it is below kCircle.
double distance(const Circle& a, const Circle& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Clamping the centre into the box finds the box's nearest point, so the result is 0 when the
// centre lies inside the box. For example, a centre at (10, 10) against a box starting at x 20
// clamps to (20, 10), a distance of 10.
double distanceToBox(const Circle& c, const Box& box) {
    const double nx = std::clamp(c.x, box.x, box.x + box.width);
    const double ny = std::clamp(c.y, box.y, box.y + box.height);
    return std::hypot(c.x - nx, c.y - ny);
}

// The way a token faces after `rotation` quarter turns (0 faces up, y points down).
std::pair<double, double> facing(int rotation) {
    // Rotation 0 gives (0, -1), which is up. Rotation 1 gives (1, 0), which is right. Rotation 2
    // gives (0, 1), down, and -1 gives (-1, 0), left. The sine and cosine are off by tiny amounts
    // instead of exact zeros.
    const double angle = rotation * std::numbers::pi / 2;
    return {std::sin(angle), -std::cos(angle)};
}

// For example, seatName(2, "turn") gives "p2.turn", the naming scheme the lists use.
std::string seatName(int seat, const std::string& rest) {
    return "p" + std::to_string(seat) + "." + rest;
}

// SetUp loads both lists afresh for each test. circles_ holds krogci.plist in file order, and
// yards_ holds one vector of four circles per seat from krogciStart.plist.
class BoardListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT failing in SetUp ends SetUp, and gtest then skips the test body.
        ASSERT_FALSE(resourceFolder().empty()) << "PAWNFARE_RESOURCES is not set";
        const auto circles = readPlist(resourceFolder() + "/krogci.plist");
        ASSERT_TRUE(circles) << "krogci.plist is missing or unreadable";
        ASSERT_EQ(plist_get_node_type(circles.get()), PLIST_ARRAY);
        // File order is kept so circles_[j] is entry j, which EachCircleCarriesItsPositionAsIndex
        // compares with each circle's arrayIndex.
        for (uint32_t i = 0; i < plist_array_get_size(circles.get()); ++i) {
            circles_.push_back(readCircle(plist_array_get_item(circles.get(), i), true));
        }
        const auto yards = readPlist(resourceFolder() + "/krogciStart.plist");
        ASSERT_TRUE(yards) << "krogciStart.plist is missing or unreadable";
        ASSERT_EQ(plist_get_node_type(yards.get()), PLIST_ARRAY);
        for (uint32_t s = 0; s < plist_array_get_size(yards.get()); ++s) {
            plist_t seat = plist_array_get_item(yards.get(), s);
            // Each seat entry must itself be an array of circle dictionaries.
            ASSERT_EQ(plist_get_node_type(seat), PLIST_ARRAY);
            std::vector<Circle> yard;
            for (uint32_t i = 0; i < plist_array_get_size(seat); ++i) {
                yard.push_back(readCircle(plist_array_get_item(seat, i), false));
            }
            yards_.push_back(yard);
        }
        // The sizes are asserted after reading, so every test may index circles_ from 0 to 63 and
        // yards_[0..3][0..3] without further checks.
        ASSERT_EQ(circles_.size(), 64u) << "48 ring circles and 4 home paths of 4";
        ASSERT_EQ(yards_.size(), 4u);
        for (const auto& yard : yards_) {
            ASSERT_EQ(yard.size(), 4u);
        }
    }

    // A linear search by name that returns the circle's arrayIndex rather than its vector
    // position, and -1 when no circle has that name. Callers index circles_ with the result, which
    // depends on index and position agreeing.
    int indexOf(const std::string& name) const {
        for (const auto& c : circles_) {
            if (c.name == name) {
                return c.index;
            }
        }
        return -1;
    }
    // Wraps any integer into 0 to 47, so ring(48) is ring(0). The C++ % keeps the dividend's sign,
    // so (-1 % 48) is -1; adding 48 and taking % 48 again gives 47.
    const Circle& ring(int i) const { return circles_[((i % kRing) + kRing) % kRing]; }
    // Returns the ring and home circles first, then the yards. The pointers stay valid only while
    // circles_ and yards_ are not changed.
    std::vector<const Circle*> everyCircle() const {
        std::vector<const Circle*> all;
        for (const auto& c : circles_) {
            all.push_back(&c);
        }
        for (const auto& yard : yards_) {
            for (const auto& c : yard) {
                all.push_back(&c);
            }
        }
        return all;
    }

    std::vector<Circle> circles_;
    std::vector<std::vector<Circle>> yards_;
};

// Each circle's arrayIndex must equal its place in the array.
TEST_F(BoardListsTest, EachCircleCarriesItsPositionAsIndex) {
    for (std::size_t j = 0; j < circles_.size(); ++j) {
        EXPECT_EQ(circles_[j].index, static_cast<int>(j)) << circles_[j].name;
    }
}

// The 48 ring circles are 40 plain "o" circles plus one start circle and one turn circle for each
// of the four seats, which is 8.
TEST_F(BoardListsTest, RingHoldsOrdinaryEntryAndTurnCircles) {
    std::map<std::string, int> counts;
    for (int i = 0; i < kRing; ++i) {
        ++counts[ring(i).name];
    }
    EXPECT_EQ(counts["o"], kRing - 8);
    for (int seat = 1; seat <= 4; ++seat) {
        EXPECT_EQ(counts[seatName(seat, "start")], 1) << seat;
        EXPECT_EQ(counts[seatName(seat, "turn")], 1) << seat;
    }
}

// Each seat's end.1 to end.4 must come right after one another, beyond the ring.
TEST_F(BoardListsTest, HomePathsStandAtConsecutiveIndicesAfterTheRing) {
    for (int seat = 1; seat <= 4; ++seat) {
        const int first = indexOf(seatName(seat, "end.1"));
        // This also stops the loop when end.1 is missing (-1), before circles_ is indexed with it.
        ASSERT_GE(first, kRing) << seat;
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(circles_[first + k - 1].name, seatName(seat, "end." + std::to_string(k)));
        }
    }
}

// The turn circle precedes the entry in walking order, wrapping round: an entry at 0 needs its
// turn at (0 + 47) % 48 = 47.
TEST_F(BoardListsTest, TurnCircleComesJustBeforeTheEntryCircle) {
    for (int seat = 1; seat <= 4; ++seat) {
        const int start = indexOf(seatName(seat, "start"));
        const int turn = indexOf(seatName(seat, "turn"));
        ASSERT_GE(start, 0);
        EXPECT_EQ(turn, (start + kRing - 1) % kRing) << "seat " << seat;
    }
}

TEST_F(BoardListsTest, EntryCircleLiesOnItsSeatsSide) {
    // Seat 1 right, 2 bottom, 3 left, 4 top.
    const std::vector<std::pair<double, double>> outwards = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int seat = 1; seat <= 4; ++seat) {
        // Every seat's start circle is expected to exist here; indexOf gives -1 otherwise.
        const Circle& start = circles_[indexOf(seatName(seat, "start"))];
        const double dx = start.x - kBoardCentreX;
        const double dy = start.y - kBoardCentreY;
        const auto [ox, oy] = outwards[seat - 1];
        // along is the offset from the board centre projected on the seat's outward direction, and
        // across is its distance from that axis. For example, seat 2 with an entry centred at
        // (404, 900) gives dx 20 and dy 388, so along is 388 and across is 20.
        const double along = dx * ox + dy * oy;
        const double across = std::abs(dx * oy - dy * ox);
        EXPECT_GT(along, 300) << "seat " << seat << " entry is not at the end of its arm";
        // Requiring along above twice across keeps the entry within about 26.6 degrees of its
        // arm's axis.
        EXPECT_GT(along, 2 * across) << "seat " << seat;
    }
}

TEST_F(BoardListsTest, RingWalksClockwiseBetweenNeighbours) {
    // A shoelace sum of the polygon through the ring centres. With y pointing down, a positive sum
    // means a clockwise walk on screen.
    double twiceArea = 0;
    for (int i = 0; i < kRing; ++i) {
        const Circle& a = ring(i);
        const Circle& b = ring(i + 1);
        twiceArea += a.x * b.y - b.x * a.y;
        const double step = distance(a, b);
        EXPECT_GE(step, kCircle) << "indices " << i << " and " << (i + 1) % kRing;
        // Consecutive centres must be 40 to 60 points apart: far enough not to overlap and near
        // enough to be neighbours.
        EXPECT_LE(step, 60) << "indices " << i << " and " << (i + 1) % kRing << " are not adjacent";
    }
    EXPECT_GT(twiceArea, 0) << "walking order is not clockwise on screen";
    // Every step turns the same way round the centre, so the walk never doubles back.
    for (int i = 0; i < kRing; ++i) {
        const Circle& a = ring(i);
        const Circle& b = ring(i + 1);
        // This is the cross product of the two centre-relative vectors. It is positive only when
        // the step from a to b turns clockwise about the board centre.
        const double cross = (a.x - kBoardCentreX) * (b.y - kBoardCentreY) -
                             (a.y - kBoardCentreY) * (b.x - kBoardCentreX);
        EXPECT_GT(cross, 0) << "step " << i << " goes anticlockwise";
    }
}

TEST_F(BoardListsTest, HomePathsLeadFromTheTurnCircleInwards) {
    for (int seat = 1; seat <= 4; ++seat) {
        // Each home path starts from its seat's turn circle. Every next end circle must lie 52 to
        // 60 points from the one before it and be nearer the board centre.
        const Circle* previous = &circles_[indexOf(seatName(seat, "turn"))];
        for (int k = 1; k <= 4; ++k) {
            const Circle& c = circles_[indexOf(seatName(seat, "end." + std::to_string(k)))];
            EXPECT_NEAR(distance(*previous, c), 56, 4) << c.name << " is not next to its path";
            const auto centre = [](const Circle* p) {
                return std::hypot(p->x - kBoardCentreX, p->y - kBoardCentreY);
            };
            EXPECT_LT(centre(&c), centre(previous)) << c.name << " does not lead inwards";
            previous = &c;
        }
    }
}

// Yard circles must have the seat digit second, end in "home.N", and carry distinct indices that
// name no entry of circles_.
TEST_F(BoardListsTest, YardsAreNamedPerSeatWithIndicesOutsideTheCircleArray) {
    std::set<int> indices;
    for (int seat = 1; seat <= 4; ++seat) {
        for (int slot = 1; slot <= 4; ++slot) {
            const Circle& c = yards_[seat - 1][slot - 1];
            // This guards the 6-character substr and the name[1] read below.
            ASSERT_GE(c.name.size(), 6u);
            EXPECT_EQ(c.name[1], static_cast<char>('0' + seat)) << c.name;
            EXPECT_EQ(c.name.substr(c.name.size() - 6), "home." + std::to_string(slot)) << c.name;
            EXPECT_TRUE(c.index < 0 || c.index >= static_cast<int>(circles_.size())) << c.name;
            EXPECT_TRUE(indices.insert(c.index).second) << "index " << c.index << " twice";
        }
    }
}

// The pairwise bound is the diagonal of a two-by-two block at 56-point spacing, 56 × √2 ≈ 79.2,
// plus one point of slack.
TEST_F(BoardListsTest, YardIsACompactBlockBesideItsOwnEntryCircle) {
    for (int seat = 1; seat <= 4; ++seat) {
        const auto& yard = yards_[seat - 1];
        for (const auto& a : yard) {
            for (const auto& b : yard) {
                EXPECT_LE(distance(a, b), 56 * std::sqrt(2.0) + 1) << a.name << " " << b.name;
            }
        }
        // Returns the seat whose start circle is nearest to c. Because the comparison is strict, a
        // tie keeps the lower seat.
        const auto nearestEntry = [&](const Circle& c) {
            int best = 0;
            double bestDistance = 1e9;
            for (int other = 1; other <= 4; ++other) {
                const double d = distance(c, circles_[indexOf(seatName(other, "start"))]);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = other;
                }
            }
            return best;
        };
        for (const auto& c : yard) {
            EXPECT_EQ(nearestEntry(c), seat) << c.name << " is nearer another seat's entry";
        }
    }
}

// Every circle, yards included, must stay on the 768 by 1024 screen. No two may overlap, and each
// centre must lie more than a radius from every plate and button box.
TEST_F(BoardListsTest, NoCircleOverlapsAnotherOrAPlateOrAButton) {
    const auto all = everyCircle();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Circle& a = *all[i];
        EXPECT_GE(a.x - kCircle / 2, 0) << a.name;
        EXPECT_GE(a.y - kCircle / 2, 0) << a.name;
        EXPECT_LE(a.x + kCircle / 2, 768) << a.name;
        EXPECT_LE(a.y + kCircle / 2, 1024) << a.name;
        // Starting j at i + 1 checks each pair once.
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            EXPECT_GE(distance(a, *all[j]), kCircle)
                << a.name << " (" << a.index << ") overlaps " << all[j]->name << " ("
                << all[j]->index << ")";
        }
        for (const auto& boxes : {kPlates, kButtons}) {
            for (const auto& box : boxes) {
                EXPECT_GT(distanceToBox(a, box), kCircle / 2)
                    << a.name << " (" << a.index << ") overlaps the " << box.what;
            }
        }
    }
}

TEST_F(BoardListsTest, TokensFaceAlongThePath) {
    for (const auto* c : everyCircle()) {
        // Rotations are limited to -1 to 3 quarter turns.
        EXPECT_GE(c->rotation, -1) << c->name;
        EXPECT_LE(c->rotation, 3) << c->name;
    }
    for (int i = 0; i < kRing; ++i) {
        const auto [fx, fy] = facing(ring(i).rotation);
        // The dot product of the facing direction with the step to the next circle is positive
        // only when the token faces less than 90 degrees from its way. For example, rotation 1
        // faces (1, 0), and a next circle 50 points to the right gives 50.
        const double ahead = fx * (ring(i + 1).x - ring(i).x) + fy * (ring(i + 1).y - ring(i).y);
        EXPECT_GT(ahead, 0) << "ring circle " << i << " faces away from the next one";
    }
    for (int seat = 1; seat <= 4; ++seat) {
        const Circle& first = circles_[indexOf(seatName(seat, "end.1"))];
        const Circle& last = circles_[indexOf(seatName(seat, "end.4"))];
        for (int k = 1; k <= 4; ++k) {
            const Circle& c = circles_[indexOf(seatName(seat, "end." + std::to_string(k)))];
            const auto [fx, fy] = facing(c.rotation);
            // Every home-path token must face the way the path runs, from end.1 towards end.4.
            EXPECT_GT(fx * (last.x - first.x) + fy * (last.y - first.y), 0) << c.name;
        }
        const int startRotation = circles_[indexOf(seatName(seat, "start"))].rotation;
        for (const auto& c : yards_[seat - 1]) {
            // Yard tokens face the same way as their seat's entry circle.
            EXPECT_EQ(c.rotation, startRotation) << c.name << " faces another way than the entry";
        }
    }
}

TEST_F(BoardListsTest, TokensStepAsideAcrossThePathAndOffTheRing) {
    for (std::size_t j = 0; j < circles_.size(); ++j) {
        const Circle& c = circles_[j];
        // Each aside component must be -1, 0 or 1, and at least one must be nonzero.
        EXPECT_LE(std::abs(c.asideWidth), 1) << c.name;
        EXPECT_LE(std::abs(c.asideHeight), 1) << c.name;
        EXPECT_TRUE(c.asideWidth != 0 || c.asideHeight != 0) << c.name << " does not step aside";
    }
    for (int i = 0; i < kRing; ++i) {
        const Circle& c = ring(i);
        // The path direction at circle i is estimated from its two neighbours. A |cosine| of at
        // most 0.5 keeps the step-aside at least 60 degrees off the path.
        const double cx = ring(i + 1).x - ring(i - 1).x;
        const double cy = ring(i + 1).y - ring(i - 1).y;
        const double cosine = (cx * c.asideWidth + cy * c.asideHeight) /
                              (std::hypot(cx, cy) * std::hypot(c.asideWidth, c.asideHeight));
        EXPECT_LE(std::abs(cosine), 0.5) << "ring circle " << i << " steps along the path";
        // A positive dot product with the offset from the board centre means the step points
        // outwards.
        const double outwards =
            (c.x - kBoardCentreX) * c.asideWidth + (c.y - kBoardCentreY) * c.asideHeight;
        EXPECT_GT(outwards, 0) << "ring circle " << i << " steps in towards the centre";
    }
    // Home-path circles must step aside at right angles to their facing direction. The tolerance
    // absorbs the tiny sine and cosine errors, since facing() gives values near, but not exactly,
    // 0 and ±1.
    for (std::size_t j = kRing; j < circles_.size(); ++j) {
        const Circle& c = circles_[j];
        const auto [fx, fy] = facing(c.rotation);
        EXPECT_NEAR(fx * c.asideWidth + fy * c.asideHeight, 0, 1e-9) << c.name;
    }
}

} // namespace

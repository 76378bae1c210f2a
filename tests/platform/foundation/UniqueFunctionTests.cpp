/*
 * Tests for UniqueFunction and FunctionRef. Tracked counts the live copies of a capture, so the
 * tests can show that moving, assigning, clearing and destroying a UniqueFunction destroy each
 * capture exactly once, both for captures of a few bytes and for captures too large for 48 bytes.
 * Other tests check argument passing, including move-only types, and the empty cases: an empty
 * std::function, a null pointer and calling an empty wrapper. The last test checks that
 * FunctionRef calls the callable it borrows.
 */
#include "platform/foundation/FunctionRef.h"
#include "platform/foundation/UniqueFunction.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace pf {
namespace {

// Counts the live copies of a capture, so that each is destroyed exactly once.
struct Tracked {
    // Every constructor adds one to the count and the destructor removes one, so the count is zero
    // exactly when no copy is alive.
    explicit Tracked(int& live) : live(&live) { ++live; }
    Tracked(const Tracked& other) : live(other.live) { ++*live; }
    Tracked(Tracked&& other) noexcept : live(other.live) { ++*live; }
    ~Tracked() { --*live; }
    int* live;
};

// Extra capture bytes, used to set the size of the lambda's capture.
template <size_t Bytes> struct Padded { std::array<char, Bytes> bytes{}; };

using Small = UniqueFunction<int(int), 48>;

// The 8-byte pad keeps the capture well under 48 bytes; the 200-byte pad puts it over.
template <size_t Extra> void checkMovesAndDestroysOnce() {
    int live = 0;
    {
        Small f = [t = Tracked(live), pad = Padded<Extra>()](int x) { return x + 1; };
        EXPECT_EQ(live, 1);
        Small g = std::move(f);
        EXPECT_FALSE(f);
        EXPECT_EQ(g(41), 42);
        Small h;
        h = std::move(g);
        EXPECT_EQ(h(1), 2);
        // Moves leave one live copy: the moved-from wrappers hold nothing.
        EXPECT_EQ(live, 1);
        h = nullptr;
        // Assigning nullptr destroys the held capture at once.
        EXPECT_EQ(live, 0);
        h = [t = Tracked(live)](int x) { return x; };
        EXPECT_EQ(live, 1);
    }
    EXPECT_EQ(live, 0);
}

TEST(UniqueFunction, InlineCaptureIsDestroyedExactlyOnce) {
    checkMovesAndDestroysOnce<8>();
}

TEST(UniqueFunction, HeapCaptureIsDestroyedExactlyOnce) {
    checkMovesAndDestroysOnce<200>();
}

TEST(UniqueFunction, CallsWithTheArgumentsGiven) {
    std::string seen;
    UniqueFunction<void(std::string, bool)> f = [&seen](std::string text, bool flag) {
        seen = text + (flag ? "!" : "?");
    };
    f("done", true);
    EXPECT_EQ(seen, "done!");
    UniqueFunction<std::unique_ptr<int>(std::unique_ptr<int>)> pass = [](std::unique_ptr<int> p) {
        return p;
    };
    EXPECT_EQ(*pass(std::make_unique<int>(7)), 7);
}

TEST(UniqueFunction, EmptyStdFunctionAndNullPointerStayEmpty) {
    EXPECT_FALSE(UniqueFunction<void()>(std::function<void()>()));
    EXPECT_FALSE(UniqueFunction<void()>(static_cast<void (*)()>(nullptr)));
    EXPECT_FALSE(UniqueFunction<void()>(nullptr));
    EXPECT_THROW(UniqueFunction<void()>()(), std::bad_function_call);
    int calls = 0;
    std::function<void()> counting = [&calls] { ++calls; };
    // Copies the lvalue std::function, so calling the copy also counts in calls.
    UniqueFunction<void()> copy = counting; // a copy: the original still works
    copy();
    counting();
    EXPECT_EQ(calls, 2);
}

TEST(FunctionRef, CallsTheBorrowedCallableAndIsEmptyForAnEmptyOne) {
    int calls = 0;
    auto count = [&calls](int by) { calls += by; };
    // Borrows count without owning it, so count must outlive ref.
    FunctionRef<void(int)> ref = count;
    ref(2);
    ref(3);
    EXPECT_EQ(calls, 5);
    EXPECT_FALSE(FunctionRef<void(int)>(std::function<void(int)>()));
    EXPECT_FALSE(FunctionRef<void(int)>(nullptr));
    const std::function<void(int)> held = count;
    const FunctionRef<void(int)> borrowed = held;
    borrowed(4);
    EXPECT_EQ(calls, 9);
}

} // namespace
} // namespace pf

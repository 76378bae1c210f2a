/*
 * Drives a text field through the shell fixture: tapping to become first responder, typing,
 * backspace, maximum length, the clear button, return handled by a delegate, and handing the first
 * responder between fields. It also checks each capitalisation rule applied across separately
 * typed pieces. RecordingFieldDelegate logs each delegate call in order so tests can compare whole
 * sequences. The fixture's field capitalises all characters, hence the upper-case expectations.
 */
#include "ShellTestFixture.h"

#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "tests/support/AlertHarness.h"

#include <ostream>
#include <string>
#include <vector>

namespace pf::test {
namespace {

class RecordingFieldDelegate : public TextFieldDelegate {
public:
    bool textFieldShouldReturn(TextField&) override {
        events.push_back("shouldReturn");
        // When allowReturn is false the field keeps editing after a return, as
        // ReturnRefusedByTheDelegateKeepsEditing checks.
        return allowReturn;
    }
    void textFieldDidBeginEditing(TextField&) override { events.push_back("didBegin"); }
    void textFieldDidEndEditing(TextField& field) override {
        // The text is read at the time of the call, so the log records what the field held when
        // editing ended.
        events.push_back("didEnd:" + field.text());
    }
    std::vector<std::string> events;
    bool allowReturn = true;
};

class TextFieldTest : public ShellTest {
protected:
    void SetUp() override {
        showWindow();
        field = std::make_shared<TextField>(Rect{218, 340, 226, 41});
        field->setBorderStyle(TextBorderStyle::RoundedRect);
        field->setClearButtonMode(TextFieldViewMode::WhileEditing);
        field->setAutocapitalizationType(TextAutocapitalizationType::AllCharacters);
        field->setPlaceholder("YELLOW");
        field->setDelegate(&delegate);
        window->rootViewController()->view()->addSubview(field);
    }
    Point clearButtonPoint() const {
        // Turns the clear button's centre from field coordinates into the canvas point that tap
        // expects.
        return field->convertPointToView(field->clearButtonRect().center(), nullptr);
    }
    std::shared_ptr<TextField> field;
    RecordingFieldDelegate delegate;
};

TEST_F(TextFieldTest, TapStartsEditingAndTypingGoesToTheField) {
    EXPECT_FALSE(typeText("x")) << "nothing takes typing before the tap";
    tap(centreOf(*field));
    ASSERT_TRUE(field->isFirstResponder());
    EXPECT_EQ(window->firstResponder(), field.get());
    EXPECT_TRUE(typeText("anna"));
    EXPECT_EQ(field->text(), "ANNA") << "all characters are capitalised";
}

TEST_F(TextFieldTest, BackspaceRemovesWholeCharacters) {
    ASSERT_TRUE(field->becomeFirstResponder());
    typeText("žu"); // two bytes, then one
    ASSERT_EQ(field->text(), "ŽU");
    // Backspace must take both bytes of Ž at once, and a third press on an already empty field
    // leaves it empty.
    pressBackspace();
    EXPECT_EQ(field->text(), "Ž");
    pressBackspace();
    EXPECT_EQ(field->text(), "");
    pressBackspace();
    EXPECT_EQ(field->text(), "");
}

TEST_F(TextFieldTest, ControlCharactersAreDropped) {
    ASSERT_TRUE(field->becomeFirstResponder());
    // The literal is split so that c is not read as a further hex digit of the \x7f escape, which
    // would change the escaped value.
    typeText("a\tb\x7f"
             "c");
    EXPECT_EQ(field->text(), "ABC");
}

// Typing and pasting stop at the bound, counted in characters after
// capitalising ("ß" becomes "SS"); a return after the cut still ends editing.
TEST_F(TextFieldTest, TypingAndPastingStopAtTheMaximumLength) {
    field->setMaximumLength(5);
    ASSERT_TRUE(field->becomeFirstResponder());
    // žan plus akova capitalises to ŽANAKOVA and is cut after five characters, leaving ŽANAK; Ž
    // counts as one character although it takes two bytes.
    typeText("žan");
    typeText("akova");
    EXPECT_EQ(field->text(), "ŽANAK");
    typeText("x");
    EXPECT_EQ(field->text(), "ŽANAK");
    pressBackspace();
    // After the backspace, ŽANA leaves room for one character; ßß becomes SSSS and only the first
    // S fits.
    typeText("ßß");
    EXPECT_EQ(field->text(), "ŽANAS");
    field->setText("");
    // Two million characters are cut to five, and the trailing newline still acts as return and
    // ends editing.
    typeText(std::string(2'000'000, 'w') + "\n");
    EXPECT_EQ(field->text(), "WWWWW");
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(TextFieldTest, ClearButtonShowsWhileEditingWithTextAndEmptiesTheField) {
    field->setText("RED");
    EXPECT_FALSE(field->isClearButtonVisible()) << "not while not editing";
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(field->isClearButtonVisible());
    int changes = 0;
    // Counts editing-changed events so the test can require exactly one from a single clear.
    field->addTarget([&] { ++changes; }, ControlEventEditingChanged);
    tap(clearButtonPoint());
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(field->isEditing()) << "clearing keeps the field editing";
    EXPECT_FALSE(field->isClearButtonVisible());
}

TEST_F(TextFieldTest, ReturnEndsEditingThroughTheDelegate) {
    ASSERT_TRUE(field->becomeFirstResponder());
    typeText("bob\n");
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_EQ(delegate.events,
              (std::vector<std::string>{"didBegin", "shouldReturn", "didEnd:BOB"}));
}

TEST_F(TextFieldTest, ReturnRefusedByTheDelegateKeepsEditing) {
    delegate.allowReturn = false;
    ASSERT_TRUE(field->becomeFirstResponder());
    typeText("\n");
    EXPECT_TRUE(field->isEditing());
}

TEST_F(TextFieldTest, AFieldOutsideAnyWindowCannotEdit) {
    // Never added to a window, so there is no window for it to become first responder in.
    TextField loose({0, 0, 100, 30});
    EXPECT_FALSE(loose.becomeFirstResponder());
}

TEST_F(TextFieldTest, ASecondFieldTakesOverTheFirstResponder) {
    auto other = std::make_shared<TextField>(Rect{0, 0, 100, 30});
    window->rootViewController()->view()->addSubview(other);
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(other->becomeFirstResponder());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(window->firstResponder(), other.get());
}

TEST_F(TextFieldTest, RemovingTheEditingFieldResignsIt) {
    ASSERT_TRUE(field->becomeFirstResponder());
    field->removeFromSuperview();
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_FALSE(typeText("x"));
}

TEST_F(TextFieldTest, KeyboardPreloadLeavesNothingBehind) {
    auto preload = std::make_shared<TextField>();
    window->addSubview(preload);
    // Becoming and resigning first responder and then leaving the window must leave the window
    // with no first responder and the field with no superview.
    EXPECT_TRUE(preload->becomeFirstResponder());
    EXPECT_TRUE(preload->resignFirstResponder());
    preload->removeFromSuperview();
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_EQ(preload->superview(), nullptr);
}

struct CapitalisationCase {
    TextAutocapitalizationType type;
    const char* typed;
    const char* expected;
};

void PrintTo(const CapitalisationCase& c, std::ostream* os) {
    *os << '"' << c.expected << '"';
}

class CapitalisationTest : public ShellTest,
                           public ::testing::WithParamInterface<CapitalisationCase> {};

TEST_P(CapitalisationTest, TypedTextIsCapitalisedByTheFieldsRule) {
    showWindow();
    auto field = std::make_shared<TextField>(Rect{0, 0, 200, 30});
    field->setAutocapitalizationType(GetParam().type);
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    // Typed in two pieces: the rule must carry over what is already there.
    const std::string typed = GetParam().typed;
    // Splitting at byte 3 falls right after ann in every case, so no multi-byte character is cut.
    // The second piece starts with a space, and the Words and Sentences rules must still
    // capitalise the word after it.
    typeText(typed.substr(0, 3));
    typeText(typed.substr(3));
    EXPECT_EQ(field->text(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CapitalisationTest,
    ::testing::Values(
        CapitalisationCase{TextAutocapitalizationType::None, "ann lee. ok", "ann lee. ok"},
        CapitalisationCase{TextAutocapitalizationType::Words, "ann lee. ok", "Ann Lee. Ok"},
        CapitalisationCase{TextAutocapitalizationType::Sentences, "ann lee. ok", "Ann lee. Ok"},
        CapitalisationCase{TextAutocapitalizationType::AllCharacters, "ann ßé", "ANN SSÉ"}));

} // namespace
} // namespace pf::test

#include "platform/foundation/CommandLine.h"
#include "platform/foundation/NumberText.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using pf::CommandLine;
using Outcome = pf::CommandLine::Outcome;

constexpr long long kMost = std::numeric_limits<long long>::max();

// A tool with one option of each kind, the values it read kept beside it.
struct Tool {
    long long count = 7;
    int scale = 1;
    std::string name = "start";
    size_t mode = 0;
    bool quiet = false;
    CommandLine line{"tool", "tool --count N [--scale 1|2] [--name TEXT] [--mode a|b] [--quiet]"};

    Tool() {
        line.addWholeNumber("--count", count, 0, kMost);
        line.addWholeNumber("--scale", scale, 1, 2);
        line.addText("--name", name);
        line.addChoice("--mode", {"a", "b"}, [this](size_t choice) { mode = choice; });
        line.addFlag("--quiet", [this] { quiet = true; });
    }
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;
};

// The arguments as a failure shows them.
std::string joined(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        text += argument + " ";
    }
    return text;
}

TEST(CommandLineTest, WhatCannotBeUsedIsRefusedWithTheReason) {
    struct Case {
        std::vector<std::string> arguments;
        std::string why;
    };
    const Case cases[] = {
        {{"--onyl", "x"}, "unknown option --onyl"},
        {{"--count", "3", "--cycle"}, "unknown option --cycle"},
        {{"-q"}, "unknown option -q"},
        {{"stray"}, "unexpected argument \"stray\""},
        {{"--count"}, "--count needs a value"},
        {{"--name"}, "--name needs a value"},
        {{"--name", "--quiet"}, "--name needs a value"},
        {{"--count", "abc"}, "--count must be a whole number of at least 0, not \"abc\""},
        {{"--count", "-1"}, "--count must be a whole number of at least 0, not \"-1\""},
        {{"--count", "5s"}, "--count must be a whole number of at least 0, not \"5s\""},
        {{"--count", ""}, "--count must be a whole number of at least 0, not \"\""},
        {{"--count", "99999999999999999999"},
         "--count must be a whole number of at least 0, not \"99999999999999999999\""},
        {{"--scale", "3"}, "--scale must be 1 or 2, not \"3\""},
        {{"--scale", "1.5"}, "--scale must be 1 or 2, not \"1.5\""},
        {{"--mode", "c"}, "--mode must be a or b, not \"c\""},
        {{"--mode", "A"}, "--mode must be a or b, not \"A\""},
        // The first fault is the one reported, however many follow.
        {{"--scale", "0", "--bogus"}, "--scale must be 1 or 2, not \"0\""},
    };
    for (const Case& c : cases) {
        Tool tool;
        const CommandLine::Result result = tool.line.parse(c.arguments);
        const std::string shown = joined(c.arguments);
        EXPECT_EQ(result.outcome, Outcome::Refused) << shown;
        EXPECT_EQ(result.why, c.why) << shown;
    }
}

// The arguments are read in order, and the first one that stops the reading decides: help
// wins over what follows it, not over a fault before it. In a value's place it is the value.
TEST(CommandLineTest, HelpWinsUnlessAFaultComesFirst) {
    struct Case {
        std::vector<std::string> arguments;
        Outcome outcome;
        std::string why;
    };
    const Case cases[] = {
        {{"--help"}, Outcome::Help, ""},
        {{"-h"}, Outcome::Help, ""},
        {{"--count", "3", "--help"}, Outcome::Help, ""},
        {{"--help", "--bogus"}, Outcome::Help, ""},
        {{"-h", "--scale", "9"}, Outcome::Help, ""},
        {{"--bogus", "--help"}, Outcome::Refused, "unknown option --bogus"},
        {{"--scale", "9", "-h"}, Outcome::Refused, "--scale must be 1 or 2, not \"9\""},
        {{"--name", "--help"}, Outcome::Refused, "--name needs a value"},
        {{"--name", "-h"}, Outcome::Run, ""},
    };
    for (const Case& c : cases) {
        Tool tool;
        const CommandLine::Result result = tool.line.parse(c.arguments);
        const std::string shown = joined(c.arguments);
        EXPECT_EQ(result.outcome, c.outcome) << shown;
        EXPECT_EQ(result.why, c.why) << shown;
    }
}

TEST(CommandLineTest, GoodArgumentsReachTheTool) {
    Tool tool;
    const CommandLine::Result result =
        tool.line.parse({"--count", "0", "--scale", "2", "--name", "-x y", "--mode", "b", "--quiet",
                         "--count", "12"});
    EXPECT_EQ(result.outcome, Outcome::Run) << result.why;
    EXPECT_EQ(tool.count, 12); // the last one given
    EXPECT_EQ(tool.scale, 2);
    EXPECT_EQ(tool.name, "-x y"); // one dash is a value, not an option
    EXPECT_EQ(tool.mode, 1u);
    EXPECT_TRUE(tool.quiet);

    Tool untouched;
    EXPECT_EQ(untouched.line.parse({}).outcome, Outcome::Run);
    EXPECT_EQ(untouched.count, 7);
    EXPECT_EQ(untouched.name, "start");
}

TEST(CommandLineTest, ExitStatusesAndWhatIsPrinted) {
    Tool tool;
    const char* bad[] = {"tool", "--scale", "9"};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(tool.line.read(3, bad), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(said.starts_with("tool: --scale must be 1 or 2, not \"9\"\nusage: tool --count N"))
        << said;

    const char* help[] = {"tool", "--help"};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(tool.line.read(2, help), 0);
    EXPECT_TRUE(testing::internal::GetCapturedStdout().starts_with("usage: tool --count N"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    const char* good[] = {"tool", "--quiet"};
    EXPECT_EQ(tool.line.read(2, good), std::nullopt);
}

TEST(CommandLineTest, RangesAreDescribedByTheirValues) {
    EXPECT_EQ(pf::describeWholeNumbers(2, 4), "2, 3 or 4");
    EXPECT_EQ(pf::describeWholeNumbers(1, 2), "1 or 2");
    EXPECT_EQ(pf::describeWholeNumbers(5, 5), "5");
    EXPECT_EQ(pf::describeWholeNumbers(1, 32767), "a whole number from 1 to 32767");
    EXPECT_EQ(pf::describeWholeNumbers(1, kMost), "a whole number of at least 1");
    EXPECT_EQ(pf::describeWholeNumbers(std::numeric_limits<long long>::min(), kMost),
              "a whole number");
}

TEST(NumberTextTest, WholeNumbersAreTheWholeText) {
    EXPECT_EQ(pf::parseWholeNumber("0"), 0);
    EXPECT_EQ(pf::parseWholeNumber("-42"), -42);
    EXPECT_EQ(pf::parseWholeNumber("9223372036854775807"), kMost);
    for (const char* text :
         {"", "abc", "5s", " 5", "5 ", "+5", "1.0", "1e3", "0x10", "-", "9223372036854775808"}) {
        EXPECT_EQ(pf::parseWholeNumber(text), std::nullopt) << '"' << text << '"';
    }
}

TEST(NumberTextTest, SecondsAreANonNegativeDecimal) {
    EXPECT_EQ(pf::parseSeconds("5"), 5.0);
    EXPECT_EQ(pf::parseSeconds("0"), 0.0);
    EXPECT_EQ(pf::parseSeconds("0.25"), 0.25);
    EXPECT_EQ(pf::parseSeconds(".5"), 0.5);
    EXPECT_EQ(pf::parseSeconds("2."), 2.0);
    for (const char* text : {"", "abc", "-1", "+1", "5s", " 5", "5 ", "1e3", "inf", "nan", "0x10",
                             ".", "1.2.3", "1,5"}) {
        EXPECT_EQ(pf::parseSeconds(text), std::nullopt) << '"' << text << '"';
    }
    EXPECT_EQ(pf::parseSeconds(std::string(400, '9')), std::nullopt) << "past a double";
}

} // namespace

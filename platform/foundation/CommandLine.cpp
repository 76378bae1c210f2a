/*
 * Turns a tool's argument list into calls on registered handlers. Each add method stores an Option
 * holding either a value taker or a flag setter, and the typed adders wrap their check and store
 * in a TakeValue that returns a refusal text. parse walks the arguments once, looks each one up by
 * exact name, and stops at the first help request or refusal. read builds that list from argv, and
 * finish turns the outcome into an exit status: it prints the usage for help and sends refusals
 * through refuse to stderr. Handlers run as arguments are met, so those before a refusal have
 * already stored their values.
 */
#include "platform/foundation/CommandLine.h"

#include "platform/foundation/NumberText.h"

#include <cstdio>
#include <limits>
#include <utility>

namespace pf {

namespace {

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Joins items in spoken-list form: nothing before the first, " or " before the last and ", "
// before the rest. So {"2","3","4"} gives "2, 3 or 4", a single item stands alone and an empty
// list gives an empty string.
std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        text += i == 0 ? "" : i + 1 == items.size() ? " or " : ", ";
        text += items[i];
    }
    return text;
}

// Either spelling stops parsing with Outcome::Help wherever it appears, even after other options.
bool isHelp(const std::string& argument) {
    return argument == "--help" || argument == "-h";
}

} // namespace

// Unlike listed, every separator is ", ". The separator goes in only once text holds something, so
// an empty name at the front adds no comma.
std::string commaSeparated(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// Picks the wording from the range. Up to four values are listed one by one (least 2, most 4 gives
// "2, 3 or 4"). The full long long range says just "a whole number", an open top says "at least",
// and anything else names both ends.
std::string describeWholeNumbers(long long least, long long most) {
    constexpr long long kLeast = std::numeric_limits<long long>::min();
    constexpr long long kMost = std::numeric_limits<long long>::max();
    // In unsigned arithmetic, so that the widest range cannot overflow.
    if (most >= least &&
        static_cast<unsigned long long>(most) - static_cast<unsigned long long>(least) < 4) {
        std::vector<std::string> values;
        for (long long value = least; value <= most; ++value) {
            values.push_back(std::to_string(value));
        }
        return listed(values);
    }
    if (least == kLeast && most == kMost) {
        return "a whole number";
    }
    if (most == kMost) {
        return "a whole number of at least " + std::to_string(least);
    }
    return "a whole number from " + std::to_string(least) + " to " + std::to_string(most);
}

CommandLine::CommandLine(std::string tool, std::string usage)
    : tool_(std::move(tool)), usage_(std::move(usage)) {}

// find returns the first option with a given name, so a later registration under the same name is
// never reached.
void CommandLine::addValue(std::string name, TakeValue take) {
    options_.push_back({std::move(name), std::move(take), nullptr});
}

// parse tells a flag by a non-empty set, so a flag never consumes the argument after it.
void CommandLine::addFlag(std::string name, std::function<void()> set) {
    options_.push_back({std::move(name), nullptr, std::move(set)});
}

// target is captured by reference, so it must outlive every parse call; any text is accepted, the
// empty one included, and this taker never refuses.
void CommandLine::addText(std::string name, std::string& target) {
    addValue(std::move(name), [&target](const std::string& value) -> std::optional<std::string> {
        target = value;
        return std::nullopt;
    });
}

void CommandLine::addWholeNumber(std::string name, long long least, long long most,
                                 std::function<void(long long)> store) {
    // The lambda keeps its own copy of name for the message. Unparsable text and out-of-range
    // numbers get the same refusal, e.g. --throws must be a whole number of at least 0, not "x".
    addValue(name, [name, least, most, store = std::move(store)](const std::string& value) {
        const std::optional<long long> number = parseWholeNumber(value);
        // Both ends are inclusive: with least 1 and most 6, "6" is taken and "7" refused.
        if (!number || *number < least || *number > most) {
            return std::optional<std::string>(
                name + " must be " + describeWholeNumbers(least, most) + ", not " + quoted(value));
        }
        store(*number);
        return std::optional<std::string>();
    });
}

// Matching is exact and case-sensitive, and a value equal to several choices gets the first index.
// With {"classic","night"}, "night" calls take(1), while "Night" is refused as: must be classic or
// night, not "Night".
void CommandLine::addChoice(std::string name, std::vector<std::string> choices,
                            std::function<void(size_t)> take) {
    addValue(name, [name, choices = std::move(choices),
                    take = std::move(take)](const std::string& value) {
        for (size_t i = 0; i < choices.size(); ++i) {
            if (value == choices[i]) {
                take(i);
                return std::optional<std::string>();
            }
        }
        return std::optional<std::string>(name + " must be " + listed(choices) + ", not " +
                                          quoted(value));
    });
}

// Linear scan in registration order. The pointer into options_ stays valid only until another
// option is added.
const CommandLine::Option* CommandLine::find(const std::string& name) const {
    for (const Option& option : options_) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

CommandLine::Result CommandLine::parse(const std::vector<std::string>& arguments) const {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (isHelp(argument)) {
            return {Outcome::Help, ""};
        }
        const Option* option = find(argument);
        // Anything not registered is refused, a bare word included, since there are no positional
        // arguments.
        if (!option) {
            return {Outcome::Refused, argument.starts_with("-")
                                          ? "unknown option " + argument
                                          : "unexpected argument " + quoted(argument)};
        }
        if (option->set) {
            option->set();
            continue;
        }
        // An option in the value's place means the value was left out.
        if (i + 1 == arguments.size() || arguments[i + 1].starts_with("--")) {
            return {Outcome::Refused, argument + " needs a value"};
        }
        // ++i consumes the value so the loop skips it. A value such as -5 passes, since only "--"
        // marks an option in the value's place.
        if (std::optional<std::string> why = option->take(arguments[++i])) {
            return {Outcome::Refused, std::move(*why)};
        }
    }
    return {Outcome::Run, ""};
}

std::optional<int> CommandLine::read(int argc, const char* const* argv) const {
    std::vector<std::string> arguments;
    // Starts at 1 to skip argv[0], the program's name.
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return finish(parse(arguments));
}

std::optional<int> CommandLine::finish(const Result& result) const {
    switch (result.outcome) {
    case Outcome::Run:
        // Nothing means the caller goes on; help prints to stdout and gives 0.
        return std::nullopt;
    case Outcome::Help:
        std::printf("usage: %s\n", usage_.c_str());
        return 0;
    case Outcome::Refused:
        return refuse(result.why);
    }
    // Reached only for an Outcome outside the three cases, which is treated as a refusal.
    return refuse(result.why);
}

int CommandLine::refuse(const std::string& why) const {
    std::fprintf(stderr, "%s: %s\nusage: %s\n", tool_.c_str(), why.c_str(), usage_.c_str());
    return kUsageStatus;
}

} // namespace pf

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pf {

// The options of a command-line tool as its main reads them: `--name VALUE` and `--flag`,
// and `--help` (or `-h`) for the usage. An unknown option, a missing value and a value the
// tool cannot use are refused with the reason, never run as something else. The arguments are
// read in order: the first that stops the reading, help or a fault, decides:
//
//   pf::CommandLine line("dicesim", "dicesim --throws N --seed S [--human]");
//   line.addWholeNumber("--throws", throws, 0, kMost);
//   line.addFlag("--human", [&] { human = true; });
//   if (const auto stop = line.read(argc, argv)) return *stop;
class CommandLine {
public:
    // Takes a value's text; gives why the tool cannot use it, or nothing when it took it.
    using TakeValue = std::function<std::optional<std::string>(const std::string&)>;

    enum class Outcome { Run, Help, Refused };
    struct Result {
        Outcome outcome = Outcome::Run;
        std::string why; // when refused
    };

    // usage: the synopsis after "usage: "; more lines may follow it.
    CommandLine(std::string tool, std::string usage);

    void addValue(std::string name, TakeValue take);
    void addFlag(std::string name, std::function<void()> set);
    void addText(std::string name, std::string& target);
    // A whole number from `least` to `most`; the refusal says which values there are.
    void addWholeNumber(std::string name, long long least, long long most,
                        std::function<void(long long)> store);
    template <typename Integer>
    void addWholeNumber(std::string name, Integer& target, long long least, long long most) {
        addWholeNumber(std::move(name), least, most,
                       [&target](long long value) { target = static_cast<Integer>(value); });
    }
    // One of the choices, spelled exactly; `take` gets its index.
    void addChoice(std::string name, std::vector<std::string> choices,
                   std::function<void(size_t)> take);

    // The arguments after the program's name.
    Result parse(const std::vector<std::string>& arguments) const;

    // Parses argv; gives the exit status when the tool must stop here (0 after printing the
    // usage for --help, 2 after a refusal), nothing when it should run.
    std::optional<int> read(int argc, const char* const* argv) const;
    std::optional<int> finish(const Result& result) const;
    // A refusal the tool finds after parsing (an option it needs, a name it looks up):
    // "TOOL: WHY" and the usage on stderr; gives the exit status, 2.
    int refuse(const std::string& why) const;

    const std::string& tool() const { return tool_; }

    static constexpr int kUsageStatus = 2;

private:
    struct Option {
        std::string name;
        TakeValue take;            // for an option with a value
        std::function<void()> set; // for a flag
    };
    const Option* find(const std::string& name) const;

    std::string tool_;
    std::string usage_;
    std::vector<Option> options_;
};

// The names a refusal offers instead: "classic, night".
std::string commaSeparated(const std::vector<std::string>& names);

// "2, 3 or 4", "a whole number from 1 to 32767", "a whole number of at least 0".
std::string describeWholeNumbers(long long least, long long most);

} // namespace pf

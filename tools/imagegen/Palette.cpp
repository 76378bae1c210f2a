/*
 * Reads "key = value" lines into a variable map, skipping blank lines and whole-line comments,
 * trimming keys and values, and letting a later line replace an earlier one with the same key.
 * parse stops at the first line without a key and reports its number; readFile reads the file and
 * prefixes the path to that message.
 */
#include "tools/imagegen/Palette.h"
#include "tools/imagegen/TextFile.h"

#include <sstream>

namespace pf::imagegen {
namespace {

std::string trim(const std::string& text) {
    // '\r' is trimmed along with spaces and tabs, so files with CRLF line ends give the same keys
    // and values.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

std::optional<Variables> Palette::parse(const std::string& text, std::string& error) {
    Variables variables;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        // Whole-line comments only: colours are written with '#'.
        if (const auto first = line.find_first_not_of(" \t");
            first != std::string::npos && line[first] == '#') {
            continue;
        }
        line = trim(line);
        if (line.empty()) {
            continue;
        }
        // The split is at the first '=', so "a = b=c" maps a to "b=c".
        const auto eq = line.find('=');
        // A line with no '=' or with nothing before it fails; an empty value is allowed.
        const std::string key = eq == std::string::npos ? std::string() : trim(line.substr(0, eq));
        if (key.empty()) {
            error = "line " + std::to_string(lineNumber) + ": expected key = value";
            return std::nullopt;
        }
        // A repeated key keeps the value from its last line.
        variables[key] = trim(line.substr(eq + 1));
    }
    return variables;
}

std::optional<Variables> Palette::readFile(const std::string& path, std::string& error) {
    const auto text = readTextFile(path);
    if (!text) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    auto variables = parse(*text, error);
    if (!variables) {
        error = path + ": " + error;
    }
    return variables;
}

} // namespace pf::imagegen

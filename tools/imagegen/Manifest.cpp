/*
 * Parses the image list line by line into entries, tracking the current [section] and splitting
 * each image line into name, size, template source and key=value words. A for= range expands one
 * line into one entry per number, and every resulting section/name pair must be new. parse stops
 * at the first bad line and writes "line N: why" into error; readFile reads the text and prefixes
 * the path to that message; section copies one section's entries in list order.
 */
#include "tools/imagegen/Manifest.h"
#include "tools/imagegen/TextFile.h"

#include <charconv>
#include <set>
#include <sstream>

namespace pf::imagegen {
namespace {

std::optional<int> parseInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    // The whole text must be the number: "12px", an empty string, leading spaces and "+3" all
    // fail.
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

struct Range {
    std::string variable;
    int first = 0;
    int last = 0;
};

std::optional<Range> parseRange(const std::string& text) {
    const auto colon = text.find(':');
    // The dash is searched from the colon on, so the first dash after it separates the bounds;
    // "seat:1-4" gives seat, 1 and 4, and a negative first bound leaves an empty first part that
    // fails.
    const auto dash = text.find('-', colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || colon == 0 || dash == std::string::npos) {
        return std::nullopt;
    }
    auto first = parseInt(text.substr(colon + 1, dash - colon - 1));
    auto last = parseInt(text.substr(dash + 1));
    // Equal bounds are allowed and make a single entry; a reversed range is refused.
    if (!first || !last || *first > *last) {
        return std::nullopt;
    }
    return Range{text.substr(0, colon), *first, *last};
}

std::string fillNumber(const std::string& pattern, int number) {
    std::string out = pattern;
    // Only the first "%d" is replaced.
    const auto at = out.find("%d");
    if (at != std::string::npos) {
        out.replace(at, 2, std::to_string(number));
    }
    return out;
}

} // namespace

std::optional<Manifest> Manifest::parse(const std::string& text, std::string& error) {
    Manifest manifest;
    std::set<std::string> seen;
    std::string section;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        // Whole-line comments only: colours are written with '#'.
        if (const auto first = line.find_first_not_of(" \t");
            first != std::string::npos && line[first] == '#') {
            continue;
        }
        std::istringstream words(line);
        // Lines of only spaces give no word and are skipped.
        std::string first;
        if (!(words >> first)) {
            continue;
        }
        // A header must be a single word of at least three characters, so "[]" and "[ theme ]" are
        // refused.
        if (first.front() == '[') {
            if (first.back() != ']' || first.size() < 3) {
                return fail("bad section header " + first);
            }
            section = first.substr(1, first.size() - 2);
            continue;
        }
        // Each image takes the most recent header, so no image may come before the first one.
        if (section.empty()) {
            return fail("image before any [section]");
        }
        ManifestEntry entry;
        entry.section = section;
        entry.name = first;
        entry.line = lineNumber;
        std::string width;
        std::string height;
        if (!(words >> width >> height >> entry.source)) {
            return fail("expected NAME WIDTH HEIGHT SOURCE");
        }
        auto w = parseInt(width);
        auto h = parseInt(height);
        // Both sizes must be whole numbers from 1 to 4096.
        if (!w || !h || *w <= 0 || *h <= 0 || *w > 4096 || *h > 4096) {
            return fail("bad size " + width + " x " + height);
        }
        entry.width = *w;
        entry.height = *h;
        std::optional<Range> range;
        std::string word;
        while (words >> word) {
            const auto eq = word.find('=');
            // A word needs a key before its '='; the value may be empty, as in "state=".
            if (eq == std::string::npos || eq == 0) {
                return fail("expected key=value, got " + word);
            }
            const std::string key = word.substr(0, eq);
            const std::string value = word.substr(eq + 1);
            // The for= word itself is not kept as a variable; if it appears twice, the later range
            // wins.
            if (key == "for") {
                range = parseRange(value);
                if (!range) {
                    return fail("bad range " + value + " (want VAR:FIRST-LAST)");
                }
            } else {
                // cap is checked as a whole number of at least 0 and also stays in variables as
                // text.
                if (key == "cap") {
                    entry.cap = parseInt(value);
                    if (!entry.cap || *entry.cap < 0) {
                        return fail("bad cap " + value);
                    }
                }
                entry.variables[key] = value;
            }
        }
        const bool hasSlot = entry.name.find("%d") != std::string::npos;
        // A "%d" in the name and a for= word must come together, otherwise the expanded names
        // would all be equal or the range would have nowhere to go.
        if (hasSlot != range.has_value()) {
            return fail(hasSlot ? "name has %d but no for=" : "for= given but name has no %d");
        }
        std::vector<ManifestEntry> expanded;
        if (range) {
            // "figure.p%d.png" with for=seat:1-4 becomes figure.p1.png to figure.p4.png, with seat
            // set to 1 to 4 in turn.
            for (int n = range->first; n <= range->last; ++n) {
                ManifestEntry one = entry;
                one.name = fillNumber(entry.name, n);
                one.variables[range->variable] = std::to_string(n);
                expanded.push_back(std::move(one));
            }
        } else {
            expanded.push_back(std::move(entry));
        }
        for (auto& one : expanded) {
            // Duplicates are keyed on section and name, so one name may appear once in each
            // section.
            if (!seen.insert(one.section + "/" + one.name).second) {
                return fail("duplicate image " + one.name);
            }
            manifest.entries_.push_back(std::move(one));
        }
    }
    return manifest;
}

std::optional<Manifest> Manifest::readFile(const std::string& path, std::string& error) {
    const auto text = readTextFile(path);
    if (!text) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    auto manifest = parse(*text, error);
    if (!manifest) {
        error = path + ": " + error;
    }
    return manifest;
}

// Returns copies, so changes to them do not reach the manifest.
std::vector<ManifestEntry> Manifest::section(const std::string& name) const {
    std::vector<ManifestEntry> out;
    for (const auto& entry : entries_) {
        if (entry.section == name) {
            out.push_back(entry);
        }
    }
    return out;
}

} // namespace pf::imagegen

/*
 * Builds the variable map one image template sees and forms the scaled file names. imageVariables
 * layers the palette, then the entry's own words, then keys derived from them, each layer
 * overwriting the one before; addPips adds seven on-or-off pip flags for a die face.
 */
#include "tools/imagegen/ImageVariables.h"

#include <array>

namespace pf::imagegen {
namespace {

void addPips(Variables& variables, int value) {
    // Which of the seven pip places each face uses: tl tr ml c mr bl br.
    static const std::array<const char*, 7> places{"tl", "tr", "ml", "c", "mr", "bl", "br"};
    // Row value - 1 holds one flag per place, in the order of places; value 3 shows tr, c and bl,
    // a diagonal.
    static const std::array<std::array<bool, 7>, 6> faces{{
        {false, false, false, true, false, false, false},
        {false, true, false, false, false, true, false},
        {false, true, false, true, false, true, false},
        {true, true, false, false, false, true, true},
        {true, true, false, true, false, true, true},
        {true, true, true, false, true, true, true},
    }};
    for (size_t i = 0; i < places.size(); ++i) {
        // Any value outside 1 to 6, including the 0 that atoi gives for non-numeric text, sets all
        // seven flags to "0".
        const bool shown = value >= 1 && value <= 6 && faces[size_t(value - 1)][i];
        variables[std::string("pip.") + places[i]] = shown ? "1" : "0";
    }
}

} // namespace

Variables imageVariables(const ManifestEntry& entry, const Variables& palette) {
    Variables variables = palette;
    for (const auto& [key, value] : entry.variables) {
        variables[key] = value;
    }
    // Written after the entry's words, so an entry word named w, h or name is overwritten.
    variables["w"] = std::to_string(entry.width);
    variables["h"] = std::to_string(entry.height);
    variables["name"] = entry.name;
    // For seat=2 the palette key "seat2.fill" is copied as "seat.fill", replacing any "seat.fill"
    // the entry itself gave.
    if (const auto seat = entry.variables.find("seat"); seat != entry.variables.end()) {
        const std::string prefix = "seat" + seat->second + ".";
        for (const auto& [key, value] : palette) {
            if (key.rfind(prefix, 0) == 0) {
                variables["seat." + key.substr(prefix.size())] = value;
            }
        }
    }
    if (const auto value = entry.variables.find("value"); value != entry.variables.end()) {
        addPips(variables, std::atoi(value->second.c_str()));
    }
    return variables;
}

std::string scaledFileName(const std::string& name, int scale) {
    if (scale == 1) {
        return name;
    }
    const auto dot = name.rfind('.');
    const std::string marker = "@" + std::to_string(scale) + "x";
    if (dot == std::string::npos) {
        return name + marker;
    }
    return name.substr(0, dot) + marker + name.substr(dot);
}

} // namespace pf::imagegen

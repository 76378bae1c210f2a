/*
 * Parses a line-based recipe text into SoundRecipe values. After '#' comments are cut, each
 * non-blank line starts with a keyword. "sound NAME" opens a new recipe, while "tone" and "noise"
 * lines add a voice to the last opened sound. The rest of the line is key and value word pairs,
 * and numeric keys are written through a map from the key to a field pointer. Each line is
 * range-checked once its pairs are read, and the first problem stops parsing with a message naming
 * the line.
 */
#include "tools/soundgen/SoundRecipe.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace pf::soundgen {

namespace {

// The whole text must be consumed by strtod: "0.5" parses, while "0.5s" and "" are rejected.
std::optional<double> number(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0') {
        return std::nullopt;
    }
    return value;
}

// "ratio:amplitude,ratio:amplitude,..."
std::optional<std::vector<Partial>> partials(const std::string& text) {
    std::vector<Partial> result;
    std::istringstream list(text);
    for (std::string item; std::getline(list, item, ',');) {
        const auto colon = item.find(':');
        if (colon == std::string::npos) {
            return std::nullopt;
        }
        const auto ratio = number(item.substr(0, colon));
        const auto amplitude = number(item.substr(colon + 1));
        if (!ratio || !amplitude || *ratio <= 0) {
            return std::nullopt;
        }
        result.push_back({*ratio, *amplitude});
    }
    if (result.empty()) {
        return std::nullopt;
    }
    return result;
}

} // namespace

std::optional<std::vector<SoundRecipe>> parseSoundRecipes(std::istream& in, std::string& error) {
    std::vector<SoundRecipe> recipes;
    std::string line;
    int lineNumber = 0;
    // Prefixes the message with the current line number and returns nothing, so each failure is a
    // single return.
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        if (const auto hash = line.find('#'); hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword)) {
            continue;
        }
        // The map holds pointers either into the recipe just pushed or into the local voice.
        // Setting a key writes the field directly, and nothing else is pushed to recipes before
        // this line ends.
        std::map<std::string, double*> numbers;
        Voice voice;
        if (keyword == "sound") {
            SoundRecipe recipe;
            if (!(words >> recipe.fileName)) {
                return fail("sound needs a file name");
            }
            // The recipe is stored before its settings are read, so seed and the numeric keys
            // write into the stored copy.
            recipes.push_back(recipe);
            numbers = {{"length", &recipes.back().length}, {"peak", &recipes.back().peak}};
        } else if (keyword == "tone" || keyword == "noise") {
            if (recipes.empty()) {
                return fail(keyword + " before any sound");
            }
            voice.kind = keyword == "tone" ? Voice::Kind::Tone : Voice::Kind::Noise;
            numbers = {{"at", &voice.at},           {"attack", &voice.attack},
                       {"decay", &voice.decay},     {"gain", &voice.gain},
                       {"pan", &voice.pan},         {"freq", &voice.frequency},
                       {"to", &voice.frequencyTo},  {"glide", &voice.glide},
                       {"lowpass", &voice.lowpass}, {"highpass", &voice.highpass}};
        } else {
            return fail("unknown keyword \"" + keyword + "\"");
        }
        for (std::string key, value; words >> key;) {
            if (!(words >> value)) {
                return fail(key + " needs a value");
            }
            // seed is accepted only on sound lines and partials only on tone lines; elsewhere they
            // fall through and are reported as unknown settings. A fractional seed is truncated,
            // so 3.7 becomes 3.
            if (key == "seed" && keyword == "sound") {
                const auto seed = number(value);
                if (!seed || *seed < 0) {
                    return fail("seed needs a whole number");
                }
                recipes.back().seed = static_cast<unsigned>(*seed);
            } else if (key == "partials" && keyword == "tone") {
                auto list = partials(value);
                if (!list) {
                    return fail("partials are ratio:amplitude pairs separated by commas");
                }
                voice.partials = std::move(*list);
            } else if (const auto field = numbers.find(key); field != numbers.end()) {
                const auto parsed = number(value);
                if (!parsed) {
                    return fail(key + " needs a number, not \"" + value + "\"");
                }
                *field->second = *parsed;
            } else {
                return fail("unknown setting \"" + key + "\" for " + keyword);
            }
        }
        // The range checks run after all pairs are read, so the order of keys on a line does not
        // matter. length must be in (0, 10] seconds and peak in (0, 1].
        if (keyword == "sound") {
            const SoundRecipe& recipe = recipes.back();
            if (recipe.length <= 0 || recipe.length > 10 || recipe.peak <= 0 || recipe.peak > 1) {
                return fail("length must be 0 to 10 s and peak 0 to 1");
            }
        } else {
            // Noise voices must also have a positive frequency, which their default of 440
            // satisfies. Gain, glide, frequencyTo and the filter cutoffs are not range-checked.
            if (voice.decay <= 0 || voice.attack < 0 || voice.at < 0 || voice.frequency <= 0 ||
                voice.pan < -1 || voice.pan > 1) {
                return fail("a voice needs a positive decay and frequency, pan within -1 to 1");
            }
            recipes.back().voices.push_back(voice);
        }
    }
    return recipes;
}

} // namespace pf::soundgen

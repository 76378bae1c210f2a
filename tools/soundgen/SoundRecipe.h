#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace pf::soundgen {

// A partial of a tone: a multiple of its frequency and its strength.
struct Partial {
    double ratio = 1;
    double amplitude = 1;
};

// One struck or plucked voice of a sound: a decaying tone or a burst of filtered noise.
struct Voice {
    enum class Kind { Tone, Noise };
    Kind kind = Kind::Tone;
    double at = 0; // seconds from the sound's start
    double frequency = 440;
    double frequencyTo = 0; // glide target; 0 keeps the frequency
    double glide = 0.1;     // seconds the glide takes
    double attack = 0.002;
    double decay = 0.1; // time constant of the exponential fade
    double gain = 1;
    double pan = 0;      // -1 left to 1 right
    double lowpass = 0;  // noise: cutoff in Hz, 0 for none
    double highpass = 0; // noise: cutoff in Hz, 0 for none
    std::vector<Partial> partials{{1, 1}};
};

struct SoundRecipe {
    std::string fileName;
    double length = 0.5; // seconds
    double peak = 0.7;   // the loudest sample after normalising, of full scale
    unsigned seed = 1;
    std::vector<Voice> voices;
};

// Reads a recipe file; on failure returns nothing and sets `error` to a message naming the line.
std::optional<std::vector<SoundRecipe>> parseSoundRecipes(std::istream& in, std::string& error);

} // namespace pf::soundgen

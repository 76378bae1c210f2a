#pragma once

#include "tools/soundgen/SoundRecipe.h"

#include <cstdint>
#include <vector>

namespace pf::soundgen {

inline constexpr int sampleRate = 44100;

// Renders a recipe into interleaved 16-bit stereo frames, normalised to the recipe's peak and
// faded at the end so it never clicks.
std::vector<int16_t> synthesise(const SoundRecipe& recipe);

} // namespace pf::soundgen

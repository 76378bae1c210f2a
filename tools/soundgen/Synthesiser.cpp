/*
 * Renders a SoundRecipe into interleaved 16-bit stereo samples at sampleRate. synthesise allocates
 * left and right buffers of length times sampleRate frames and mixes each voice in with addVoice.
 * It then scales the mix so its loudest sample reaches the recipe's peak, fades the final 10 ms to
 * zero and converts to int16. One Noise generator seeded from the recipe is shared by all voices
 * in turn, so the result depends on both the seed and the voice order.
 */
#include "tools/soundgen/Synthesiser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pf::soundgen {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

// Small deterministic noise source, so the same recipe always gives the same file.
class Noise {
public:
    explicit Noise(unsigned seed) : state_(seed * 2654435761u + 1) {}
    // A xorshift step on 32-bit state. Dividing the state by 2^31 and subtracting 1 gives a value
    // in [-1, 1).
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

private:
    uint32_t state_;
};

// Two one-pole sections: gentle enough for percussive noise.
class LowPass {
public:
    // A cutoff of 0 or below makes the coefficient 1, so each section copies its input straight
    // through and no filtering happens.
    explicit LowPass(double cutoff)
        : coefficient_(cutoff > 0 ? 1 - std::exp(-twoPi * cutoff / sampleRate) : 1) {}
    // Two identical one-pole smoothing stages in a row, each moving a fraction coefficient_ of the
    // way toward its input.
    double process(double x) {
        first_ += coefficient_ * (x - first_);
        second_ += coefficient_ * (first_ - second_);
        return second_;
    }

private:
    double coefficient_;
    double first_ = 0;
    double second_ = 0;
};

// A linear rise over the attack time multiplied by an exponential fall. At t equal to the decay
// time the fall has reached about 0.37 of its start.
double envelope(const Voice& voice, double t, double decay) {
    const double rise = voice.attack > 0 ? std::min(t / voice.attack, 1.0) : 1.0;
    return rise * std::exp(-t / decay);
}

void addVoice(const Voice& voice, Noise& noise, std::vector<double>& left,
              std::vector<double>& right) {
    const auto frames = static_cast<long>(left.size());
    // The start frame is rounded from seconds. Frames before it are skipped, and a voice starting
    // past the end adds nothing.
    const long first = std::lround(voice.at * sampleRate);
    // Equal-power panning keeps loudness even across the stereo field.
    const double angle = (voice.pan + 1) * std::numbers::pi / 4;
    const double leftGain = voice.gain * std::cos(angle);
    const double rightGain = voice.gain * std::sin(angle);
    std::vector<double> phases(voice.partials.size(), 0.0);
    LowPass low(voice.lowpass);
    LowPass highCut(voice.highpass);
    for (long i = std::max(first, 0L); i < frames; ++i) {
        const double t = static_cast<double>(i - first) / sampleRate;
        double sample = 0;
        if (voice.kind == Voice::Kind::Tone) {
            double frequency = voice.frequency;
            if (voice.frequencyTo > 0) {
                const double progress = voice.glide > 0 ? std::min(t / voice.glide, 1.0) : 1.0;
                // The glide is exponential in pitch: gliding from 440 to 880 Hz reaches about 622
                // Hz halfway through.
                frequency *= std::pow(voice.frequencyTo / voice.frequency, progress);
            }
            for (std::size_t k = 0; k < voice.partials.size(); ++k) {
                const Partial& partial = voice.partials[k];
                // Higher partials die away sooner, as in struck wood and bells.
                const double decay = voice.decay / std::sqrt(partial.ratio);
                const double partialFrequency = frequency * partial.ratio;
                // A partial at or above half the sample rate is left silent but its phase keeps
                // advancing.
                if (partialFrequency < sampleRate / 2.0) {
                    sample += partial.amplitude * envelope(voice, t, decay) * std::sin(phases[k]);
                }
                phases[k] = std::fmod(phases[k] + twoPi * partialFrequency / sampleRate, twoPi);
            }
        } else {
            double x = low.process(noise.next());
            if (voice.highpass > 0) {
                // Subtracting a low-passed copy at the highpass cutoff leaves the part above it,
                // so a noise voice with both cutoffs becomes a band.
                x -= highCut.process(x);
            }
            sample = x * envelope(voice, t, voice.decay);
        }
        left[i] += sample * leftGain;
        right[i] += sample * rightGain;
    }
}

} // namespace

std::vector<int16_t> synthesise(const SoundRecipe& recipe) {
    const auto frames = static_cast<std::size_t>(std::lround(recipe.length * sampleRate));
    std::vector<double> left(frames, 0.0);
    std::vector<double> right(frames, 0.0);
    Noise noise(recipe.seed);
    for (const Voice& voice : recipe.voices) {
        addVoice(voice, noise, left, right);
    }
    double loudest = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        loudest = std::max({loudest, std::abs(left[i]), std::abs(right[i])});
    }
    // A silent mix gives scale 0, so the output is all zeros instead of a division by zero.
    const double scale = loudest > 0 ? recipe.peak / loudest : 0;
    const std::size_t fade = std::min<std::size_t>(frames, sampleRate / 100); // 10 ms
    std::vector<int16_t> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        double gain = scale;
        // The last fade frames ramp down to zero. With fade 100 and 1000 frames, frame 900 gets
        // 99/100 of the gain and frame 999 gets none.
        if (i + fade >= frames) {
            gain *= static_cast<double>(frames - 1 - i) / static_cast<double>(fade);
        }
        // Samples are interleaved left then right, and the clamp keeps rounding from leaving the
        // int16 range.
        out[2 * i] =
            static_cast<int16_t>(std::lround(std::clamp(left[i] * gain, -1.0, 1.0) * 32767));
        out[2 * i + 1] =
            static_cast<int16_t>(std::lround(std::clamp(right[i] * gain, -1.0, 1.0) * 32767));
    }
    return out;
}

} // namespace pf::soundgen

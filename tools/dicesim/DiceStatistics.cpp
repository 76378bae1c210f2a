/*
 * Gathers the result of each throw into face counts, a frame total, the longest throw and a
 * timeout count, then reduces them to Pearson's chi-square against a fair die, its p-value and a
 * one-line report. Only add changes the fields; summary reads them through chiSquare, pValue and
 * meanFrames.
 */
#include "tools/dicesim/DiceStatistics.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace dicesim {

void DiceStatistics::add(int value, long frames, bool timedOut) {
    // A value outside 1 to 6 still counts as a throw but adds to no face, so the faces can then
    // sum to less than throws.
    if (value >= 1 && value <= 6) {
        ++faces[static_cast<size_t>(value - 1)];
    }
    ++throws;
    totalFrames += frames;
    if (frames > maxFrames) {
        maxFrames = frames;
    }
    timeouts += timedOut ? 1 : 0;
}

double DiceStatistics::chiSquare() const {
    // With no throws the expected count would be zero and divide below, so the statistic is taken
    // as 0.
    if (throws == 0) {
        return 0;
    }
    // Each face is expected throws / 6 times; with 60 throws, counts 12 8 10 10 10 10 give 4/10 +
    // 4/10 = 0.8.
    const double expected = static_cast<double>(throws) / 6.0;
    double sum = 0;
    for (long count : faces) {
        const double d = static_cast<double>(count) - expected;
        sum += d * d / expected;
    }
    return sum;
}

double chiSquareTail5(double x) {
    // The tail at or below zero covers the whole distribution, so it is 1; the formula below also
    // gives 1 at x = 0.
    if (x <= 0) {
        return 1.0;
    }
    // Odd degrees of freedom have a closed form: erfc plus a short series.
    return std::erfc(std::sqrt(x / 2)) +
           std::sqrt(2 * x / std::numbers::pi) * std::exp(-x / 2) * (1 + x / 3);
}

double DiceStatistics::pValue() const {
    return chiSquareTail5(chiSquare());
}

double DiceStatistics::meanFrames() const {
    // Zero throws report a mean of 0 rather than dividing by zero.
    return throws == 0 ? 0.0 : static_cast<double>(totalFrames) / static_cast<double>(throws);
}

std::string DiceStatistics::summary() const {
    // snprintf cuts the report off at 255 characters rather than overrunning the buffer.
    char line[256];
    std::snprintf(line, sizeof line,
                  "faces 1:%ld 2:%ld 3:%ld 4:%ld 5:%ld 6:%ld chi2=%.3f p=%.4f mean_frames=%.1f "
                  "max_frames=%ld timeouts=%ld",
                  faces[0], faces[1], faces[2], faces[3], faces[4], faces[5], chiSquare(), pValue(),
                  meanFrames(), maxFrames, timeouts);
    return line;
}

} // namespace dicesim

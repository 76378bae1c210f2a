#pragma once

#include <array>
#include <string>

namespace dicesim {

// Counts of the six faces over many throws and the frames each throw took to rest.
struct DiceStatistics {
    std::array<long, 6> faces{};
    long throws = 0;
    long totalFrames = 0;
    long maxFrames = 0;
    long timeouts = 0;

    void add(int value, long frames, bool timedOut);
    // Pearson's statistic against a fair die, and its p-value with 5 degrees of freedom.
    double chiSquare() const;
    double pValue() const;
    double meanFrames() const;
    // faces 1:N ... chi2=X p=P mean_frames=M max_frames=K timeouts=T
    std::string summary() const;
};

// The upper tail of the chi-square distribution with 5 degrees of freedom.
double chiSquareTail5(double x);

} // namespace dicesim

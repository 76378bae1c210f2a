// dicesim --throws N --seed S [--human]: throws the die headless N times, each from where
// the last one rested, as the game does; a human throw is a flick in a random direction.
#include "die3d/CObjRender.h"
#include "die3d/Dice3D.h"
#include "die3d/Dice3DRoll.h"
#include "platform/foundation/CommandLine.h"
#include "platform/foundation/Random.h"
#include "tools/dicesim/DiceStatistics.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>

int main(int argc, char** argv) {
    long long throws = -1;
    long long seed = 0;
    bool human = false;
    pf::CommandLine line("dicesim", "dicesim --throws N --seed S [--human]");
    line.addWholeNumber("--throws", throws, 0, std::numeric_limits<long long>::max());
    line.addWholeNumber("--seed", seed, std::numeric_limits<long long>::min(),
                        std::numeric_limits<long long>::max());
    line.addFlag("--human", [&human] { human = true; });
    if (const auto stop = line.read(argc, argv)) {
        return *stop;
    }
    if (throws < 0) {
        return line.refuse("--throws is needed");
    }
    pf::Random::seedForTesting(static_cast<uint64_t>(seed));

    CObjRender scene;
    int reported = 0;
    bool stopped = false;
    Dice3DRoll roll(
        scene,
        [&](int value) {
            reported = value;
            stopped = true;
        },
        [](float, float) {});
    // Let the die settle from its start position, as the view's first frames do.
    for (int i = 0; i < 30; ++i) {
        roll.simulateFrame();
    }

    dicesim::DiceStatistics statistics;
    for (long long t = 0; t < throws; ++t) {
        stopped = false;
        const int timeoutsBefore = roll.timeouts();
        if (human) {
            // A flick of 100 points in a uniformly random direction.
            const double angle =
                static_cast<double>(pf::Random::arc4random()) * 0x1p-32 * 2 * std::numbers::pi;
            roll.ThrowDice3D(kThrowerHuman);
            roll.touchesBegan(pf::Point{215, 215});
            roll.touchesEnded(pf::Point{215 + 100 * std::cos(angle), 215 + 100 * std::sin(angle)});
        } else {
            roll.ThrowDice3D(kThrowerComputer);
        }
        long frames = 0;
        while (!stopped) {
            roll.simulateFrame();
            ++frames;
        }
        statistics.add(reported, frames, roll.timeouts() > timeoutsBefore);
    }
    std::printf("%s\n", statistics.summary().c_str());
    return 0;
}

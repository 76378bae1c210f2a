/*
 * Declares gamesim's options on a CommandLine whose handlers write into the given GamesimOptions,
 * with each number kept to its allowed range. --dice maps choice 0 ("2d") to computer dice and
 * choice 1 to manual.
 */
#include "game/sim/GamesimOptions.h"

#include "shared/SDC.h"

#include <limits>

pf::CommandLine gamesimCommandLine(GamesimOptions& options) {
    pf::CommandLine line("gamesim", "gamesim --games N --seed S [--seats 2|3|4] [--continue] "
                                    "[--dice 2d|manual] [--trace FILE]");
    line.addWholeNumber("--games", options.games, 1, std::numeric_limits<long>::max());
    line.addWholeNumber("--seed", options.seed, 0, std::numeric_limits<long long>::max());
    line.addWholeNumber("--seats", options.seats, 2, 4);
    line.addFlag("--continue", [&options] { options.continueOn = true; });
    line.addChoice("--dice", {"2d", "manual"}, [&options](size_t choice) {
        options.diceMode = choice == 0 ? DiceModeComputer : DiceModeManual;
    });
    line.addText("--trace", options.tracePath);
    return line;
}

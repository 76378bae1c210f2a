// Plays whole games of computer seats without a window and reports what they came to.
//   gamesim --games N --seed S [--seats 2|3|4] [--continue] [--dice 2d|manual] [--trace FILE]
#include "game/sim/GamesimOptions.h"
#include "game/sim/SimEnvironment.h"
#include "game/sim/TraceWriter.h"
#include "game/sim/WholeGame.h"
#include "platform/foundation/BackgroundFileWriter.h"
#include "platform/foundation/Bundle.h"
#include "shared/SDC.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    GamesimOptions options;
    // A returned value stops the program with that exit code before anything is built.
    if (const auto stop = gamesimCommandLine(options).read(argc, argv)) {
        return *stop;
    }

    std::ofstream traceFile;
    std::unique_ptr<TraceWriter> trace;
    if (!options.tracePath.empty()) {
        // The trace file is truncated on open. If it cannot be opened, the program exits with 2
        // before the environment is set up.
        traceFile.open(options.tracePath, std::ios::trunc);
        if (!traceFile) {
            std::fprintf(stderr, "gamesim: cannot write %s\n", options.tracePath.c_str());
            return 2;
        }
        // The writer holds a reference to traceFile, which is declared earlier and so is destroyed
        // after it.
        trace = std::make_unique<TraceWriter>(traceFile);
    }

    if (!pf::Bundle::main().isValid()) {
        return 2; // the bundle has said where it looked
    }
    // On one core the writer would otherwise take turns with the games it saves.
    pf::BackgroundFileWriter::runBelowOtherThreads();
    // The timer starts before the environment is built, so the reported wall time includes set-up.
    const auto began = std::chrono::steady_clock::now();
    SimEnvironment environment(options.seed);
    WholeGameOptions setup;
    setup.diceMode = options.diceMode;
    setup.continueOn = options.continueOn;
    // Seats from options.seats onwards stay inactive, and every active seat is a computer.
    for (int seat = 0; seat < options.seats; ++seat) {
        setup.seats[static_cast<size_t>(seat)] = {true, false};
    }
    // One WholeGame plays every game on the same board, so its violations accumulate across games.
    WholeGame game(setup);
    game.setListener(trace.get());

    long wins[4] = {0, 0, 0, 0};
    long long throws = 0, kicks = 0, turns = 0;
    long unfinished = 0;
    for (long g = 0; g < options.games; ++g) {
        // Each game gets the default limit of 36000 virtual seconds. A winner outside 1 to 4, such
        // as 0 when nobody won, is counted in no column.
        const GameSummary summary = game.playToEnd();
        if (summary.winner >= 1 && summary.winner <= 4) {
            ++wins[summary.winner - 1];
        }
        unfinished += summary.finished ? 0 : 1;
        throws += summary.throws;
        kicks += summary.kicks;
        turns += summary.turns;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const double games = static_cast<double>(options.games);

    std::printf("games %ld seed %llu seats %d dice %s continue %s\n", options.games, options.seed,
                options.seats, options.diceMode == DiceModeManual ? "manual" : "2d",
                options.continueOn ? "on" : "off");
    std::printf("wins 1:%ld 2:%ld 3:%ld 4:%ld unfinished %ld\n", wins[0], wins[1], wins[2], wins[3],
                unfinished);
    std::printf("per game: throws %.1f kicks %.2f turns %.1f\n", double(throws) / games,
                double(kicks) / games, double(turns) / games);
    for (const std::string& what : game.violations()) {
        std::printf("violation: %s\n", what.c_str());
    }
    std::printf("violations %zu\n", game.violations().size());
    std::printf("games/s %.1f wall %.2f s\n", games / wall, wall);
    // Exits with 1 when any violation was recorded and 0 otherwise; set-up failures above exit
    // with 2.
    return game.violations().empty() ? 0 : 1;
}

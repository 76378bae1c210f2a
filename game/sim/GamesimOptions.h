#pragma once

#include "platform/foundation/CommandLine.h"

#include <string>

// What gamesim is asked to play, from its command line.
struct GamesimOptions {
    long games = 1;
    unsigned long long seed = 1;
    int seats = 4;
    bool continueOn = false;
    int diceMode = 1; // DiceModeComputer
    std::string tracePath;
};

// gamesim's command line, reading into `options` (which must outlive it):
//   gamesim --games N --seed S [--seats 2|3|4] [--continue] [--dice 2d|manual] [--trace FILE]
pf::CommandLine gamesimCommandLine(GamesimOptions& options);

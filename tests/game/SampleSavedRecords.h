#pragma once

#include "game/rules/SavedRecord.h"

// Seats 1 to 3 play (1 human, 2 and 3 computers), seat 2 is current with a 4 thrown;
// seat 1 has tokens on circles 5 and 50, seat 2 on 30, seat 3 on 59, and seat 3 has
// sent two tokens home.
SavedRecord sampleRecord(int gameState);
// The same seats as a set-up leaves them: every token in its yard, no kicks.
SavedRecord setUpRecord(int gameState);

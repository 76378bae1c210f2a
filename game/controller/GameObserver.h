#pragma once

#include <vector>

// Hears what happens in a game, for tools and tests that trace or check whole games
// (the simulator, the whole-game harness). Seats 1 to 4, tokens 0 to 3, circles by
// their index (yard circles by their own indices).
class GameObserver {
public:
    virtual ~GameObserver() = default;
    virtual void gameStarted(const std::vector<int>& /*seats*/) {}
    virtual void valueProcessed(int /*seat*/, int /*value*/, bool /*contest*/) {}
    virtual void contestDecided(int /*seat*/) {}
    virtual void tokensLit(int /*seat*/, const std::vector<int>& /*tokens*/) {}
    virtual void noMove(int /*seat*/) {}
    virtual void moveStarted(int /*seat*/, int /*token*/, int /*from*/, int /*to*/) {}
    virtual void tokenKicked(int /*seat*/, int /*token*/, int /*toYardIndex*/) {}
    virtual void turnChanged(int /*seat*/) {}
    virtual void playerWon(int /*seat*/) {}
    virtual void boardReset() {}
};

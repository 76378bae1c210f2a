/*
 * Declares an observer that keeps only a reference to its output stream, so that stream must
 * outlive it. It counts games and remembers whether one is open, so each start line gets exactly
 * one end line.
 */
#pragma once

#include "game/controller/GameObserver.h"

#include <ostream>

// Writes what happens in games as one JSON object per line, in order.
class TraceWriter : public GameObserver {
public:
    explicit TraceWriter(std::ostream& out) : out_(out) {}

    void gameStarted(const std::vector<int>& seats) override;
    void valueProcessed(int seat, int value, bool contest) override;
    void contestDecided(int seat) override;
    void tokensLit(int seat, const std::vector<int>& tokens) override;
    void noMove(int seat) override;
    void moveStarted(int seat, int token, int from, int to) override;
    void tokenKicked(int seat, int token, int toYardIndex) override;
    void turnChanged(int seat) override;
    void playerWon(int seat) override;
    void boardReset() override;

private:
    std::ostream& out_;
    int game_ = 0;
    bool inGame_ = false;
};

#pragma once

#include <string>

class FigurcaView;
class KrogecView;
class PlayerRecord;

// What the board's circles, tokens and plates ask of the game controller through
// their `mainView` back-pointer. The controller implements it; view tests use a
// small stand-in.
class BoardHost {
public:
    virtual ~BoardHost() = default;

    virtual int getCurrentPlayer() const = 0;
    virtual int getGameState() const = 0;
    // nullptr for a seat outside 1 to 4.
    virtual PlayerRecord* player(int seat) const = 0;
    virtual std::string defaultNameForPlayer(int seat) const = 0;

    virtual void krogecTouched(KrogecView* circle) = 0;
    virtual void figureTouched(FigurcaView* token) = 0;
    virtual void editPlayer(int seat) = 0;
};

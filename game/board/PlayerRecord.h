#pragma once

#include <memory>
#include <string>
#include <vector>

class FigurcaView;
class PlayerView;

// One seat of the board. The controller keeps the four records in seat order;
// the token views in `figures` are the board's own tokens, not copies.
class PlayerRecord {
public:
    bool isActive = false;
    bool isHuman = false;
    std::vector<std::shared_ptr<FigurcaView>> figures; // token 0 to 3
    std::shared_ptr<PlayerView> plate;
    std::string name;
    int lastDice = 0;
    int kickOffCounter = 0;
    // Written on every pick; nothing reads it.
    std::shared_ptr<FigurcaView> lastFigureUsed;
};

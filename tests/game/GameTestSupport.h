#pragma once

#include "game/board/BoardHost.h"
#include "game/board/PlayerRecord.h"
#include "platform/ui/Geometry.h"
#include "tests/support/HeadlessHarness.h"
#include "tests/support/ManualRunLoop.h"
#include "tests/support/TempXdgFolders.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

// The controller side of the board views, recording what they report.
class FakeBoardHost : public BoardHost {
public:
    FakeBoardHost();

    int getCurrentPlayer() const override { return currentPlayer; }
    int getGameState() const override { return gameState; }
    PlayerRecord* player(int seat) const override;
    std::string defaultNameForPlayer(int seat) const override {
        return "seat " + std::to_string(seat);
    }
    void krogecTouched(KrogecView* circle) override { touchedCircles.push_back(circle); }
    void figureTouched(FigurcaView* token) override { touchedTokens.push_back(token); }
    void editPlayer(int seat) override { editedSeats.push_back(seat); }

    int currentPlayer = 1;
    int gameState = 0;
    mutable std::array<PlayerRecord, 4> records;
    std::vector<KrogecView*> touchedCircles;
    std::vector<FigurcaView*> touchedTokens;
    std::vector<int> editedSeats;
};

// Temporary defaults, a manual clock, a headless screen and the "classic" theme.
class BoardViewTest : public ::testing::Test {
protected:
    BoardViewTest();
    ~BoardViewTest() override;

    void advance(double seconds) { runLoop.advance(seconds); }

    pf::test::TempXdgFolders xdg;
    pf::test::ManualRunLoop runLoop;
    pf::test::HeadlessHarness harness;
    FakeBoardHost host;
};

// Rectangles compared with a small tolerance (turned views carry rounding).
::testing::AssertionResult rectNear(const pf::Rect& actual, const pf::Rect& expected,
                                    double tolerance = 1e-3);

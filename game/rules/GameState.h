#pragma once

// The turn engine's states, also stored in the saved game under "gameState".
enum GameState : int {
    GameStateSetup = 0,
    GameStateHighestDie = 1,
    GameStateThrow = 2,
    GameStateChooseToken = 3,
    GameStateDiceThrown = 4,
    GameStatePlayerWon = 5,
    GameStateWonDialog = 6,
};

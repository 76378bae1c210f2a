/*
 * Tests the controller's board queries on a freshly built board. It covers seat and token lookup,
 * default names, whether a token may leave its yard, home detection, win and continue checks,
 * circle and token lookup by identifier or index, and step counting along the ring. The fixture
 * builds the board in its constructor and moves tokens by rewriting their circle fields directly
 * through place, with no animation or rule check, so every test arranges positions by hand.
 */
#include "game/board/FigurcaView.h"
#include "game/board/KrogecView.h"
#include "game/board/PlayerRecord.h"
#include "game/support/TextFormat.h"
#include "platform/foundation/Localization.h"
#include "tests/game/BoardTestSupport.h"

namespace {

class BoardQueriesTest : public BoardTest {
protected:
    // Building in the constructor gives every test a board before its body runs.
    BoardQueriesTest() { build(); }

    // Puts a token on a circle of the board as a move would.
    void place(int seat, int token, KrogecView* circle) {
        // The token is 0-based and the seat 1-based, in getFigureOfPlayer's argument order.
        FigurcaView* figure = controller->getFigureOfPlayer(token, seat);
        ASSERT_NE(figure, nullptr);
        ASSERT_NE(circle, nullptr);
        figure->krogecIndex = circle->arrayIndex;
        figure->krogecId = circle->_id;
        // startPosition 0 takes the token out of its yard for the queries; the yard test sets it
        // back to a non-zero value to make a token wait again.
        figure->startPosition = 0;
        // The token must hold the board's own shared pointer, so the circle is looked up in
        // krogci; a circle outside krogci, such as a yard circle, leaves krogec unchanged.
        for (const auto& shared : controller->krogci) {
            if (shared.get() == circle) {
                figure->krogec = shared;
            }
        }
    }
    KrogecView* circle(const std::string& id) { return controller->krogecById(id); }
    std::string id(int seat, const std::string& rest) {
        return TextFormat::concat("p", seat, rest);
    }
    // Places tokens 0 to tokens - 1 of a seat on p<seat>.end.1 onward, one circle each.
    void bringHome(int seat, int tokens) {
        for (int t = 0; t < tokens; ++t) {
            place(seat, t, circle(id(seat, TextFormat::concat(".end.", t + 1))));
        }
    }
};

TEST_F(BoardQueriesTest, SeatsOutsideOneToFourFindNothing) {
    // Out-of-range seats and tokens must give null, false or an empty name, and checkIfPlayerWon
    // on seat 9 leaves the state at setup.
    for (int seat : {-1, 0, 5, 1000}) {
        EXPECT_EQ(controller->player(seat), nullptr) << seat;
        EXPECT_EQ(controller->getFigureOfPlayer(0, seat), nullptr) << seat;
        EXPECT_FALSE(controller->playerHasAllFiguresAtEnd(seat)) << seat;
        EXPECT_FALSE(controller->canTakeFigureOutForPlayer(seat)) << seat;
        EXPECT_EQ(controller->defaultNameForPlayer(seat), "") << seat;
    }
    for (int token : {-1, 4, 99}) {
        EXPECT_EQ(controller->getFigureOfPlayer(token, 1), nullptr) << token;
    }
    controller->checkIfPlayerWon(9);
    EXPECT_EQ(controller->getGameState(), GameStateSetup);
}

TEST_F(BoardQueriesTest, DefaultNamesAreTheLocalisedSeatColours) {
    EXPECT_EQ(controller->defaultNameForPlayer(1), pf::localizedString("YELLOW"));
    EXPECT_EQ(controller->defaultNameForPlayer(4), pf::localizedString("BLUE"));
    EXPECT_FALSE(controller->defaultNameForPlayer(2).empty());
}

TEST_F(BoardQueriesTest, TakingATokenOutNeedsOneInTheYardAndAFreeEntryCircle) {
    EXPECT_TRUE(controller->canTakeFigureOutForPlayer(2));
    place(2, 3, circle("p2.start"));
    EXPECT_FALSE(controller->canTakeFigureOutForPlayer(2)); // own token on the entry circle
    place(2, 3, controller->krogci[5].get());
    EXPECT_TRUE(controller->canTakeFigureOutForPlayer(2));
    for (int t = 0; t < 4; ++t) {
        place(2, t, controller->krogci[t + 1].get());
    }
    EXPECT_FALSE(controller->canTakeFigureOutForPlayer(2)); // none waiting
    // Seat 1's token takes p2.start, and seat 2's token 1 is made to wait again, so the only thing
    // on seat 2's entry circle is an opponent.
    place(1, 0, circle("p2.start"));
    place(2, 0, circle("p3.start"));
    controller->getFigureOfPlayer(1, 2)->startPosition = 2;
    EXPECT_TRUE(controller->canTakeFigureOutForPlayer(2)); // an opponent there does not block
}

TEST_F(BoardQueriesTest, AllFourTokensOnTheHomePathMeanHome) {
    // Three tokens on p3.end.1 to .3 and the fourth on a ring circle are not home, and
    // checkIfPlayerWon leaves the setup state alone.
    bringHome(3, 3);
    place(3, 3, controller->krogci[7].get());
    EXPECT_FALSE(controller->playerHasAllFiguresAtEnd(3));
    controller->checkIfPlayerWon(3);
    EXPECT_EQ(controller->getGameState(), GameStateSetup);

    place(3, 3, circle("p3.end.4"));
    EXPECT_TRUE(controller->playerHasAllFiguresAtEnd(3));
    controller->gameState = GameStateChooseToken;
    controller->checkIfPlayerWon(3);
    // The won state is processed at once: the win dialog shows.
    EXPECT_EQ(controller->getGameState(), GameStateWonDialog);
    bringHome(1, 4);
    EXPECT_TRUE(controller->playerHasAllFiguresAtEnd(1));
    EXPECT_FALSE(controller->playerHasAllFiguresAtEnd(2));
}

TEST_F(BoardQueriesTest, AnotherSeatsHomePathDoesNotCount) {
    // Seat 2's tokens on seat 4's end circles do not count, because home means the seat's own end
    // circles.
    for (int t = 0; t < 4; ++t) {
        place(2, t, circle(id(4, TextFormat::concat(".end.", t + 1))));
    }
    EXPECT_FALSE(controller->playerHasAllFiguresAtEnd(2));
}

TEST_F(BoardQueriesTest, TheGameGoesOnWhileTwoActiveSeatsStillPlay) {
    // playersInGame counts active seats, and the game continues while at least two active seats
    // are not all home. With seats 1 and 3 active and seat 1 home, one seat is left, so play stops
    // until seat 4 joins.
    EXPECT_EQ(controller->playersInGame(), 0);
    controller->player(1)->isActive = true;
    controller->player(3)->isActive = true;
    EXPECT_EQ(controller->playersInGame(), 2);
    EXPECT_TRUE(controller->checkIfGameCanContinue());
    bringHome(1, 4);
    EXPECT_FALSE(controller->checkIfGameCanContinue());
    controller->player(4)->isActive = true;
    EXPECT_TRUE(controller->checkIfGameCanContinue());
    bringHome(2, 4); // inactive: never counts
    EXPECT_TRUE(controller->checkIfGameCanContinue());
    // Seat 1 is still counted by playersInGame although all its tokens are home.
    EXPECT_EQ(controller->playersInGame(), 3);
}

TEST_F(BoardQueriesTest, CirclesAreFoundByIdentifierInTheArrayOnly) {
    // krogecById searches only the ring array: a yard circle's name is not found, and for the
    // repeated name o the first match in array order is returned.
    KrogecView* turn = controller->krogecById("p3.turn");
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->_id, "p3.turn");
    EXPECT_EQ(controller->krogecById(controller->krogciStart[0][0]->_id), nullptr);
    EXPECT_EQ(controller->krogecById("nowhere"), nullptr);
    KrogecView* firstOrdinary = nullptr;
    for (const auto& shared : controller->krogci) {
        if (!firstOrdinary && shared->_id == "o") {
            firstOrdinary = shared.get();
        }
    }
    EXPECT_EQ(controller->krogecById("o"), firstOrdinary);
}

TEST_F(BoardQueriesTest, TheFirstTokenInSeatOrderIsFoundOnACircle) {
    KrogecView* target = controller->krogci[10].get();
    EXPECT_EQ(controller->figureOnKrogec(target), nullptr);
    EXPECT_EQ(controller->figureOnKrogecIndex(10), nullptr);
    // Two tokens share circle 10, and the seat 1 token is returned although the seat 3 token was
    // placed first.
    place(3, 2, target);
    place(1, 1, target);
    EXPECT_EQ(controller->figureOnKrogec(target), controller->getFigureOfPlayer(1, 1));
    EXPECT_EQ(controller->figureOnKrogecIndex(10), controller->getFigureOfPlayer(1, 1));
    place(2, 0, circle("p2.turn"));
    EXPECT_EQ(controller->figureOnKrogecId("p2.turn"), controller->getFigureOfPlayer(0, 2));
    EXPECT_EQ(controller->figureOnKrogecId("no such circle"), nullptr);
    EXPECT_EQ(controller->figureOnKrogec(nullptr), nullptr);
}

// The rules read the circles as they stand when asked, never a copy from the build.
TEST_F(BoardQueriesTest, TheRulesSeeACircleRenamedAfterTheBoardWasBuilt) {
    KrogecView* turn = circle("p1.turn");
    ASSERT_NE(turn, nullptr);
    ASSERT_GT(turn->arrayIndex, 0);
    // The walker starts one place before p1.turn, so two steps pass the turn circle onto p1.end.1.
    place(1, 0, controller->krogci[static_cast<size_t>(turn->arrayIndex - 1)].get());
    FigurcaView* walker = controller->getFigureOfPlayer(0, 1);
    EXPECT_EQ(controller->krogecAfterFigureMakesSteps(walker, 2), circle("p1.end.1"));
    // Once renamed to o, the turn circle no longer diverts the walker, so two steps land one past
    // it, wrapped modulo 48.
    turn->_id = "o";
    KrogecView* along = controller->krogci[static_cast<size_t>((turn->arrayIndex + 1) % 48)].get();
    EXPECT_EQ(controller->krogecAfterFigureMakesSteps(walker, 2), along);
    EXPECT_TRUE(controller->canMoveFigureForSteps(walker, 2));
    // canMoveFigureForSteps stores the target it found in endPathKrogec.
    EXPECT_EQ(walker->endPathKrogec.get(), along);

    bringHome(3, 4);
    ASSERT_TRUE(controller->playerHasAllFiguresAtEnd(3));
    // Renaming one of seat 3's end circles stops the tokens on it from counting as home.
    circle("p3.end.2")->_id = "o";
    EXPECT_FALSE(controller->playerHasAllFiguresAtEnd(3));
}

TEST_F(BoardQueriesTest, TheCurrentSeatAndStateAreTheControllers) {
    // Both getters return the fields exactly as set, with no conversion of the index.
    controller->currentPlayerIndex = 3;
    controller->gameState = GameStateThrow;
    EXPECT_EQ(controller->getCurrentPlayer(), 3);
    EXPECT_EQ(controller->getGameState(), GameStateThrow);
}

} // namespace

/*
 * Drives the promotion button and its page on a built board. Each test feeds the board a Promoleaf
 * response through answer(), which sets the button mode and page address, then lets
 * PromoleafProcessReponse act on it. Time is advanced to let scheduled work run. The board and
 * page stay the same for a whole test, so an earlier answer or visit changes what later answers
 * do: a start answer may open the page once, answers that arrive while the page is open are
 * ignored, and closing the page asks the server again.
 */
#include "platform/foundation/UserDefaults.h"
#include "promotion/Promoleaf.h"
#include "promotion/PromoleafSettings.h"
#include "shared/SDC.h"
#include "tests/game/BoardTestSupport.h"
#include "tests/support/LocalHttpServer.h"

#include <chrono>
#include <thread>

namespace {

// Compares size first, then pixel by pixel; a null on either side counts as a mismatch, so two
// null pictures are not equal.
bool samePixels(const std::shared_ptr<pf::Image>& a, const std::shared_ptr<pf::Image>& b) {
    if (!a || !b || a->pixelWidth() != b->pixelWidth() || a->pixelHeight() != b->pixelHeight()) {
        return false;
    }
    for (int y = 0; y < a->pixelHeight(); ++y) {
        for (int x = 0; x < a->pixelWidth(); ++x) {
            if (!(a->pixelAt(x, y) == b->pixelAt(x, y))) {
                return false;
            }
        }
    }
    return true;
}

class PromotionButtonTest : public BoardTest {
protected:
    // page is bound to the board's Promoleaf, so board must stay declared before page for this
    // initialiser order to hold.
    PromotionButtonTest() : board(build()), page(*board.promoleaf) {}

    // startRequest marks the response as the one asked for at start; only that one may open the
    // page, as OnlyTheStartAnswerOpensAndOnlyOnce checks.
    void answer(uint32_t mode, bool autoOpen, bool startRequest = true,
                const std::string& url = "http://127.0.0.1:9/page") {
        page.setPLbuttonMode(mode);
        page.setPLbuttonURL(url);
        nlohmann::json object = nlohmann::json::object();
        // With autoOpen the response carries the autoOpenPromoleaf key; without it the response is
        // an empty object.
        if (autoOpen) {
            object["autoOpenPromoleaf"] = false;
        }
        page.setLastResponse(object);
        board.PromoleafProcessReponse(page, startRequest);
    }
    bool pageOnBoard() const { return page.superview() == board.view().get(); }
    std::shared_ptr<pf::Image> buttonPicture() const {
        return board.promoleafButton->backgroundImageForState(pf::ControlStateNormal);
    }

    PawnfareViewController& board;
    Promoleaf& page;
};

TEST_F(PromotionButtonTest, TheModeChoosesThePictureOrHidesTheButton) {
    EXPECT_TRUE(board.promoleafButton->isHidden());
    struct Case {
        uint32_t mode;
        const char* picture; // nullptr: hidden
    };
    // Going by this table, odd modes (including the largest uint32_t) show the plain leaf, nonzero
    // even modes show the glowing one, and mode 0 hides the button.
    const Case cases[] = {{1, "promo.leaf.png"},           {2, "promo.leaf.glow.png"},
                          {3, "promo.leaf.png"},           {4, "promo.leaf.glow.png"},
                          {4294967295u, "promo.leaf.png"}, {0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        answer(c.mode, false);
        if (!c.picture) {
            EXPECT_TRUE(board.promoleafButton->isHidden());
            continue;
        }
        EXPECT_FALSE(board.promoleafButton->isHidden());
        // Both the normal and the highlighted state must carry the chosen picture.
        EXPECT_TRUE(samePixels(buttonPicture(), SDC::themeImage(c.picture)));
        EXPECT_TRUE(
            samePixels(board.promoleafButton->backgroundImageForState(pf::ControlStateHighlighted),
                       SDC::themeImage(c.picture)));
    }
}

TEST_F(PromotionButtonTest, TheStartAnswerMayOpenThePageHalfASecondLater) {
    answer(2, true);
    // 0.49 s and then 0.02 s more brackets the half-second delay: the page is absent before it,
    // and shown and topmost after it.
    advance(0.49);
    EXPECT_FALSE(pageOnBoard());
    advance(0.02);
    EXPECT_TRUE(pageOnBoard());
    EXPECT_TRUE(page.isShown());
    EXPECT_EQ(board.view()->subviews().back().get(), &page);
}

TEST_F(PromotionButtonTest, OnlyTheStartAnswerOpensAndOnlyOnce) {
    // An answer not marked as the start answer schedules no opening, even with the key present.
    answer(2, true, /*startRequest=*/false);
    advance(1);
    EXPECT_FALSE(pageOnBoard());

    answer(0, true); // mode 0: the key is not looked at
    advance(1);
    EXPECT_FALSE(pageOnBoard());

    answer(2, true);
    answer(2, true); // a second answer schedules nothing more
    harness.tap(*board.promoleafButton);
    EXPECT_TRUE(page.isShown());
    // The panel pointer is kept to show later that the scheduled opening did not rebuild a page
    // already opened by the tap.
    const pf::View* panel = page.pannel.get();
    advance(0.6);
    EXPECT_EQ(page.pannel.get(), panel); // the scheduled opening found the page shown
    page.close();
    // 1.3 s lets the closing finish, so the page leaves the board.
    advance(1.3);
    EXPECT_FALSE(pageOnBoard());
    answer(2, true); // after a visit nothing opens by itself
    advance(2);
    EXPECT_FALSE(pageOnBoard());
}

TEST_F(PromotionButtonTest, AnswersWhileThePageIsOpenAreIgnored) {
    answer(2, false);
    harness.tap(*board.promoleafButton);
    advance(0.7);
    // The load finishing is signalled by hand and 1.5 s passes, so the page is fully open before
    // the next response arrives.
    page.webViewDidFinishLoad(*page.webView);
    advance(1.5);
    ASSERT_TRUE(page.isOpen());
    page.setPLbuttonMode(0);
    board.PromoleafProcessReponse(page, false);
    EXPECT_FALSE(board.promoleafButton->isHidden());
}

TEST_F(PromotionButtonTest, WithoutAPageAddressTheButtonAddsNothing) {
    answer(1, false, true, "");
    harness.tap(*board.promoleafButton);
    EXPECT_FALSE(pageOnBoard());
    answer(1, false, true, "file:///etc/passwd");
    board.promoleafButtonAction();
    EXPECT_FALSE(pageOnBoard());
}

TEST_F(PromotionButtonTest, ClosingTheVisitAsksAgainMarkedAsAfterAVisit) {
    pf::test::LocalHttpServer server(
        [](const std::string&) { return pf::test::LocalHttpServer::response(200, "no marker"); });
    pf::UserDefaults::standard().setString("http://127.0.0.1:" + std::to_string(server.port()),
                                           PromoleafSettings::kServerURLKey);
    answer(2, false);
    harness.tap(*board.promoleafButton);
    advance(0.7);
    page.close();
    advance(1.3);
    EXPECT_FALSE(pageOnBoard());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Polls for up to two seconds, one run-loop pass per millisecond, until the server's reply is
    // handled and hides the button.
    while (board.promoleafButton->isHidden() == false &&
           std::chrono::steady_clock::now() < deadline) {
        runLoop.loop().runOnePass();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto lines = server.requestLines();
    ASSERT_EQ(lines.size(), 1u);
    // The single request must end its query with plclosed=1, right before the protocol.
    EXPECT_NE(lines[0].find("&plclosed=1 HTTP/1.1"), std::string::npos) << lines[0];
    EXPECT_TRUE(board.promoleafButton->isHidden()); // an answer without the marker
}

} // namespace

/*
 * Tests the token view on the "classic" theme against the fake host. A 40x40 token for seat 3
 * stands on a circle with the same frame at (200,300), and both are added to the harness root. The
 * cases cover the plain and glow images and the 0.3 s blink chain with its restarts. They also
 * check that taps reach the host only for a lit human token, and the step aside by the circle's
 * offset with its delayed return. The last case checks that pending timers outlive a freed token.
 */
#include "game/board/FigurcaView.h"

#include "game/board/KrogecView.h"
#include "shared/SDC.h"
#include "tests/game/GameTestSupport.h"

#include "platform/ui/Animation.h"

namespace {

class FigurcaViewTest : public BoardViewTest {
protected:
    FigurcaViewTest() {
        // The circle shares the token's frame, so the step-aside offset is measured from the same
        // origin.
        circle = std::make_shared<KrogecView>(pf::Rect{200, 300, 40, 40});
        harness.root().addSubview(circle);
        token = std::make_shared<FigurcaView>(pf::Rect{200, 300, 40, 40});
        token->player = 3;
        token->mainView = &host;
        token->isHuman = true;
        token->krogec = circle;
        harness.root().addSubview(token);
        // Fetched after the base fixture set the theme, so the tests can compare images by
        // pointer.
        plain = SDC::themeImage("figure.p3.png");
        glow = SDC::themeImage("figure.p3.glow.png");
    }

    std::shared_ptr<KrogecView> circle;
    std::shared_ptr<FigurcaView> token;
    std::shared_ptr<pf::Image> plain;
    std::shared_ptr<pf::Image> glow;
};

TEST_F(FigurcaViewTest, ShowsItsSeatImage) {
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(glow, nullptr);
    token->setFigurcaImage();
    EXPECT_EQ(token->figurcaImage->image(), plain);
    // A token that is not lit has its control disabled.
    EXPECT_FALSE(token->isEnabled());
}

TEST_F(FigurcaViewTest, BlinksEveryThirdOfASecondUntilStopped) {
    token->startGlowing();
    EXPECT_TRUE(token->isEnabled());
    EXPECT_EQ(token->figurcaImage->image(), glow);
    // Flips at 0.3 s and back at 0.6 s.
    advance(0.3);
    EXPECT_EQ(token->figurcaImage->image(), plain);
    advance(0.3);
    EXPECT_EQ(token->figurcaImage->image(), glow);
    // Stopped at 0.75 s, between ticks: the tick that was pending must not relight it, and the
    // sequence counter returns to 0.
    advance(0.15);
    token->stopGlowing();
    EXPECT_FALSE(token->isEnabled());
    EXPECT_EQ(token->figurcaImage->image(), plain);
    advance(1.0);
    EXPECT_EQ(token->figurcaImage->image(), plain);
    EXPECT_EQ(token->animationSequence, 0);
}

TEST_F(FigurcaViewTest, StartAndStopAreIdempotent) {
    token->stopGlowing();
    // Stopping a token that was never lit sets no image, so the image stays null.
    EXPECT_EQ(token->figurcaImage->image(), nullptr); // nothing changed
    token->startGlowing();
    token->startGlowing();
    // Two starts make one chain: after 0.3 s there is one flip, not two that cancel out.
    advance(0.3);
    EXPECT_EQ(token->figurcaImage->image(), plain); // one chain, one flip
}

TEST_F(FigurcaViewTest, RelitSoonAfterStoppingKeepsOneBlinkChain) {
    token->startGlowing(); // tick due at 0.3
    advance(0.1);
    token->stopGlowing();
    token->startGlowing(); // glow image, new tick due at 0.4
    advance(0.25);         // 0.35: the old tick must not flip it
    EXPECT_EQ(token->figurcaImage->image(), glow);
    advance(0.1); // 0.45
    EXPECT_EQ(token->figurcaImage->image(), plain);
    advance(0.3); // 0.75
    EXPECT_EQ(token->figurcaImage->image(), glow);
}

TEST_F(FigurcaViewTest, TapsReachTheControllerOnlyForAGlowingHumanToken) {
    harness.tap(*token); // dark: the control takes no touch
    EXPECT_TRUE(host.touchedTokens.empty());

    token->startGlowing();
    // Lit but played by the computer: the tap is still not reported.
    token->isHuman = false;
    harness.tap(*token);
    EXPECT_TRUE(host.touchedTokens.empty());

    token->isHuman = true;
    harness.tap(*token);
    ASSERT_EQ(host.touchedTokens.size(), 1u);
    EXPECT_EQ(host.touchedTokens[0], token.get());
}

TEST_F(FigurcaViewTest, StepsAsideForAMomentAndComesBack) {
    // The offset is scaled by 30 points: (1,-1) from (200,300) lands at (230,270). The token is
    // there by 0.2 s, still waiting at 0.75 s and home by 1.05 s.
    circle->moveAside = {1, -1};
    token->moveAside();
    advance(0.2);
    EXPECT_TRUE(rectNear(token->frame(), {230, 270, 40, 40}));
    advance(0.55); // 0.75: still waiting
    EXPECT_TRUE(rectNear(token->presentationFrame(), {230, 270, 40, 40}));
    advance(0.3); // 1.05: back
    EXPECT_TRUE(rectNear(token->frame(), {200, 300, 40, 40}));
    EXPECT_TRUE(rectNear(token->presentationFrame(), {200, 300, 40, 40}));
    EXPECT_EQ(pf::Animation::runningCount(), 0u);
}

TEST_F(FigurcaViewTest, ComesBackToTheCircleItStandsOnByThen) {
    circle->moveAside = {1, 0};
    token->moveAside();
    advance(0.3);
    auto yard = std::make_shared<KrogecView>(pf::Rect{10, 20, 40, 40});
    // The return goes to whichever circle the token holds when the return starts, so here it ends
    // on the yard.
    token->krogec = yard; // sent home meanwhile
    token->setFrame({10, 20, 40, 40});
    advance(1.0);
    EXPECT_TRUE(rectNear(token->frame(), {10, 20, 40, 40}));
}

TEST_F(FigurcaViewTest, AKickDuringTheStepAsideKeepsBothTimelines) {
    circle->moveAside = {1, 0};
    token->moveAside();
    advance(0.1);
    // Sent home half way out: the send-home's 0.4 s replaces the step.
    auto yard = std::make_shared<KrogecView>(pf::Rect{10, 20, 40, 40});
    token->krogec = yard;
    pf::animate(0.4, [this] { token->setFrame({10, 20, 40, 40}); });
    advance(0.2); // 0.3
    const pf::Rect onTheWay = token->presentationFrame();
    // The position must lie strictly between the yard's x and the point the step had reached when
    // kicked (about half of the 30-point step), with a 1-point margin.
    EXPECT_GT(onTheWay.x(), 10 + 1);
    EXPECT_LT(onTheWay.x(), 215 - 1);
    advance(0.2); // 0.5: home
    EXPECT_TRUE(rectNear(token->presentationFrame(), {10, 20, 40, 40}));
    EXPECT_EQ(pf::Animation::runningCount(), 0u);
    // The way back still comes 0.6 s after the step was due (0.2 s), not after the kick.
    advance(0.25); // 0.75
    EXPECT_EQ(pf::Animation::runningCount(), 0u);
    advance(0.1); // 0.85
    // The return starts at 0.8 s (step due at 0.2 s plus 0.6 s) and animates toward the yard,
    // where the token already is.
    EXPECT_TRUE(token->hasRunningAnimations());
    advance(0.2);
    EXPECT_EQ(pf::Animation::runningCount(), 0u);
    EXPECT_TRUE(rectNear(token->presentationFrame(), {10, 20, 40, 40}));
}

TEST_F(FigurcaViewTest, WithoutACircleItStaysPut) {
    // Without a circle there is no offset to step by, so the frame stays where it is.
    token->krogec = nullptr;
    token->moveAside();
    advance(1.2);
    EXPECT_TRUE(rectNear(token->frame(), {200, 300, 40, 40}));
}

TEST_F(FigurcaViewTest, AZeroStepAsideStillRunsItsTimeline) {
    // No moveAside was set, yet animations still run at 0.1 s, and none remain by 1.1 s.
    token->moveAside();
    advance(0.1);
    EXPECT_GT(pf::Animation::runningCount(), 0u);
    advance(1.0);
    EXPECT_EQ(pf::Animation::runningCount(), 0u);
    EXPECT_TRUE(rectNear(token->frame(), {200, 300, 40, 40}));
}

TEST_F(FigurcaViewTest, PendingCallsOutliveADroppedTokenSafely) {
    token->startGlowing();
    token->moveAside();
    token->removeFromSuperview();
    // With the token out of the view tree and the test's pointer dropped, the pending blink tick
    // and return must find it gone.
    token.reset();
    advance(2.0); // must not touch the freed token
    SUCCEED();
}

} // namespace

/*
 * Tests the board circle view through a fixture that builds each circle at a fixed frame and
 * attaches it to the test host and the harness root, so taps hit-test and reach the host. One
 * group loads images and checks which theme image the circle's identifier selects. Another drives
 * setGlowAlphaIsEndOfPathWithDelayWithWobble and reads back the glow image's visibility, alpha,
 * picture and frame. The wobble tests move time with advance or single run-loop passes, then
 * compare frames, the wobbleIn phase flag and the count of running animations.
 */
#include "game/board/KrogecView.h"

#include "shared/SDC.h"
#include "tests/game/GameTestSupport.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"

namespace {

// The glow image's frame while at rest: the same 40-point square as the circle, in the circle's
// coordinates.
const pf::Rect kRest{0, 0, 40, 40};
// The rest frame grown by 3 points on every side: origin -3, size 40 + 2 * 3 = 46.
const pf::Rect kEnlarged{-3, -3, 46, 46};

class KrogecViewTest : public BoardViewTest {
protected:
    // Circles are always 40 by 40, matching kRest. Setting mainView makes host the controller that
    // taps reach, and adding to the root lets harness.tap find the view.
    std::shared_ptr<KrogecView> makeCircle(const std::string& id) {
        auto circle = std::make_shared<KrogecView>(pf::Rect{100, 200, 40, 40});
        circle->_id = id;
        circle->mainView = &host;
        harness.root().addSubview(circle);
        return circle;
    }
};

struct ImageCase {
    const char* id;
    const char* image;
    // Names each parameterised case by its identifier in test output.
    friend void PrintTo(const ImageCase& c, std::ostream* out) { *out << c.id; }
};

class KrogecImageChoice : public KrogecViewTest, public ::testing::WithParamInterface<ImageCase> {};

// The identifier's kind and seat digit pick the circle image, and a trailing number is dropped:
// "p1.home.3" expects the same picture as any home circle of seat 1. The glow picture expected is
// the same for every kind.
TEST_P(KrogecImageChoice, PicksTheThemeImageOfItsKindAndSeatDigit) {
    auto circle = makeCircle(GetParam().id);
    circle->loadImages();
    const auto expected = SDC::themeImage(GetParam().image);
    // Stops the case if the theme lacks the picture, since two null images would otherwise compare
    // equal and pass.
    ASSERT_NE(expected, nullptr) << GetParam().image << " is not in the theme";
    EXPECT_EQ(circle->krogecImage->image(), expected);
    EXPECT_EQ(circle->glowImage->image(), SDC::themeImage("krog40.glow.png"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, KrogecImageChoice,
                         ::testing::Values(ImageCase{"o", "krog40"},
                                           ImageCase{"p2.start", "krog40.p2.start.png"},
                                           ImageCase{"p3.turn", "krog40.p3.turn.png"},
                                           ImageCase{"p1.home.3", "krog40.p1.home.png"},
                                           ImageCase{"p4.end.2", "krog40.p4.end.png"},
                                           ImageCase{"p4.end.4", "krog40.p4.end.png"}));

// Each of these identifiers is expected to leave the circle image unset while the glow picture
// still loads. One of them is an end circle with index 5.
TEST_F(KrogecViewTest, AnUnknownIdentifierKeepsTheCircleImage) {
    for (const char* id : {"", "p", "x.other", "p2.end.5"}) {
        auto circle = makeCircle(id);
        circle->loadImages();
        EXPECT_EQ(circle->krogecImage->image(), nullptr) << id;
        EXPECT_NE(circle->glowImage->image(), nullptr) << id;
    }
}

// Any nonzero alpha both shows the glow and sets isGlowing. Alpha 0 hides it and clears the flag,
// yet the end-of-path argument is still recorded.
TEST_F(KrogecViewTest, GlowAlphaLightsAndDarkens) {
    auto circle = makeCircle("o");
    EXPECT_FALSE(circle->isGlowing);
    EXPECT_TRUE(circle->glowImage->isHidden());

    circle->setGlowAlphaIsEndOfPathWithDelayWithWobble(0.25f, false, 0, false);
    EXPECT_TRUE(circle->isGlowing);
    EXPECT_FALSE(circle->glowImage->isHidden());
    EXPECT_FLOAT_EQ(circle->glowImage->alpha(), 0.25f);

    circle->setGlowAlphaIsEndOfPathWithDelayWithWobble(0, true, 0, false);
    EXPECT_FALSE(circle->isGlowing);
    EXPECT_TRUE(circle->glowImage->isHidden());
    EXPECT_TRUE(circle->isEndOfThePath);
}

// The end-of-path picture comes from host.currentPlayer (4), not from the circle's own seat (2).
// It lasts through one following ordinary call and gives way to the plain glow on the second.
TEST_F(KrogecViewTest, EndOfPathImageCarriesTheCurrentSeatAndOutlastsOneOrdinaryCall) {
    auto circle = makeCircle("p2.start");
    host.currentPlayer = 4;
    const auto endImage = SDC::themeImage("krog40.p4.glow.end.png");
    const auto plain = SDC::themeImage("krog40.glow.png");
    ASSERT_NE(endImage, nullptr);

    circle->setGlowAlphaIsEndOfPathWithDelayWithWobble(1, true, 0, false);
    EXPECT_EQ(circle->glowImage->image(), endImage);
    circle->setGlowAlphaIsEndOfPathWithDelayWithWobble(1, false, 0, false);
    EXPECT_EQ(circle->glowImage->image(), endImage);
    circle->setGlowAlphaIsEndOfPathWithDelayWithWobble(1, false, 0, false);
    EXPECT_EQ(circle->glowImage->image(), plain);

    // Darkening forgets the end of the path.
    circle->setGlowAlphaIsEndOfPathWithDelayWithWobble(1, true, 0, false);
    circle->setGlowAlphaIsEndOfPathWithDelayWithWobble(0, false, 0, false);
    circle->setGlowAlphaIsEndOfPathWithDelayWithWobble(1, false, 0, false);
    EXPECT_EQ(circle->glowImage->image(), plain);
}

// The wobble flag is set at once, but the first phase only begins on a later run-loop pass. Each
// phase lasts 0.25 s, alternating the enlarged and rest frames, so a full pulse takes 0.5 s.
// Darkening stops the loop without resetting wobbleIn, and after 1 s both frames are at rest with
// no animation left running.
TEST_F(KrogecViewTest, WobblePulsesEveryHalfSecondAndShrinksBackWhenDarkened) {
    auto circle = makeCircle("o");
    circle->setGlowAlphaIsEndOfPathWithDelayWithWobble(1, false, 0, true);
    EXPECT_TRUE(circle->alreadyWobbling);
    EXPECT_FALSE(circle->wobbleIn); // starts on the next pass

    advance(0.01);
    EXPECT_TRUE(circle->wobbleIn);
    EXPECT_TRUE(rectNear(circle->glowImage->frame(), kEnlarged));
    advance(0.25);
    EXPECT_FALSE(circle->wobbleIn);
    EXPECT_TRUE(rectNear(circle->glowImage->frame(), kRest));
    advance(0.25);
    EXPECT_TRUE(circle->wobbleIn);

    circle->setGlowAlphaIsEndOfPathWithDelayWithWobble(0, false, 0, true);
    EXPECT_FALSE(circle->alreadyWobbling);
    advance(1.0);
    EXPECT_TRUE(rectNear(circle->glowImage->frame(), kRest));
    EXPECT_TRUE(rectNear(circle->glowImage->presentationFrame(), kRest));
    EXPECT_TRUE(circle->wobbleIn); // left in its enlarged phase
    EXPECT_EQ(pf::Animation::runningCount(), 0u);
}

// The first call schedules a loop after 0.5 s. The second, made while alreadyWobbling is set, must
// not start another loop with no delay, so wobbleIn is still false at 0.4 s.
TEST_F(KrogecViewTest, WobbleWaitsForItsDelayAndNeverRunsTwice) {
    auto circle = makeCircle("o");
    circle->setGlowAlphaIsEndOfPathWithDelayWithWobble(1, false, 0.5f, true);
    circle->setGlowAlphaIsEndOfPathWithDelayWithWobble(1, false, 0, true);
    advance(0.4);
    EXPECT_FALSE(circle->wobbleIn);
    advance(0.2);
    // One loop: one flip at 0.5 s. A second loop would have flipped it back.
    EXPECT_TRUE(circle->wobbleIn);
}

// Darkening 0.1 s into the first phase and relighting at once must still leave a single loop,
// keeping the 0.25 s rhythm afterwards.
TEST_F(KrogecViewTest, DarkenedAndRelitWithinAPhaseRunsOneWobbleLoop) {
    auto circle = makeCircle("o");
    circle->setGlowAlphaIsEndOfPathWithDelayWithWobble(1, false, 0, true);
    advance(0.1); // the first phase is still running
    circle->setGlowAlphaIsEndOfPathWithDelayWithWobble(0, false, 0, true);
    circle->setGlowAlphaIsEndOfPathWithDelayWithWobble(1, true, 0, true);

    // Two loops would cut each other's phases short and flip without time passing.
    int flips = 0;
    // Run-loop passes without advancing the clock: a lone loop flips at most once, when its
    // pending first pass runs.
    bool last = circle->wobbleIn;
    for (int pass = 0; pass < 50; ++pass) {
        pf::RunLoop::main().runOnePass();
        flips += circle->wobbleIn != last ? 1 : 0;
        last = circle->wobbleIn;
    }
    ASSERT_LE(flips, 1);

    advance(0.01);
    EXPECT_TRUE(circle->wobbleIn);
    EXPECT_TRUE(rectNear(circle->glowImage->frame(), kEnlarged));
    advance(0.25);
    EXPECT_FALSE(circle->wobbleIn);
    advance(0.25);
    EXPECT_TRUE(circle->wobbleIn);

    circle->setGlowAlphaIsEndOfPathWithDelayWithWobble(0, false, 0, true);
    advance(1.0);
    EXPECT_TRUE(rectNear(circle->glowImage->presentationFrame(), kRest));
    EXPECT_EQ(pf::Animation::runningCount(), 0u);
}

// A wobble request made with alpha 0 is ignored, so nothing flips or grows even after a second.
TEST_F(KrogecViewTest, NoWobbleStartsWhileDark) {
    auto circle = makeCircle("o");
    circle->setGlowAlphaIsEndOfPathWithDelayWithWobble(0, false, 0, true);
    EXPECT_FALSE(circle->alreadyWobbling);
    advance(1.0);
    EXPECT_FALSE(circle->wobbleIn);
    EXPECT_TRUE(rectNear(circle->glowImage->frame(), kRest));
}

// An unlit circle still receives the tap as the hit view, but host records nothing. Once lit, each
// tap is passed to host. With mainView cleared, the tap is dropped.
TEST_F(KrogecViewTest, TapsReachTheControllerOnlyWhileLit) {
    auto circle = makeCircle("o");
    EXPECT_EQ(harness.tap(*circle), circle.get());
    EXPECT_TRUE(host.touchedCircles.empty());

    circle->setGlowAlphaIsEndOfPathWithDelayWithWobble(1, false, 0, false);
    harness.tap(*circle);
    ASSERT_EQ(host.touchedCircles.size(), 1u);
    EXPECT_EQ(host.touchedCircles[0], circle.get());

    circle->mainView = nullptr;
    harness.tap(*circle); // no controller: nothing, and no crash
    EXPECT_EQ(host.touchedCircles.size(), 1u);
}

// With the night theme, the glow takes the circle's rotation: a turn of pi/2 gives an affine b
// term of sin(pi/2) = 1.
TEST_F(KrogecViewTest, GlowTurnsWithTheCircleOnlyWhenTheThemeAsks) {
    SDC::setTheme("night"); // rotateGlowOnPath
    auto circle = makeCircle("o");
    circle->figureRotation = static_cast<float>(M_PI / 2);
    circle->loadImages();
    EXPECT_NEAR(circle->glowImage->transform().b, 1.0, 1e-6);

    SDC::setTheme("classic");
    circle->figureRotation = 0;
    circle->loadImages();
    // Reloading under the classic theme with rotation 0 leaves the earlier transform in place
    // instead of resetting it.
    EXPECT_NEAR(circle->glowImage->transform().b, 1.0, 1e-6); // keeps the turn it had
}

} // namespace

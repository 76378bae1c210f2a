#include "game/board/FigurcaView.h"
#include "game/board/KrogecView.h"
#include "game/board/PlayerRecord.h"
#include "game/board/PlayerView.h"
#include "shared/SDC.h"
#include "tests/game/BoardTestSupport.h"

namespace {

// The views keep the theme images they show again and again (blinks, glows, plate
// balloons); after a theme change each must show the new theme's image.
TEST_F(BoardTest, KeptImagesOfGlowsAndBlinksFollowAThemeChange) {
    PawnfareViewController& board = build();
    KrogecView& circle = *board.krogci[5];
    PlayerView& plate = *board.players[1]->plate;
    FigurcaView& token = *board.getFigureOfPlayer(0, 2);

    const auto showAll = [&] {
        circle.setGlowAlphaIsEndOfPathWithDelayWithWobble(1.0f, false, 0, false);
        plate.startGlowing();
        token.startGlowing(); // the blink's first step shows the glow image
    };
    const auto expectShowing = [&](const char* theme) {
        EXPECT_EQ(circle.glowImage->image(), SDC::themeImage("krog40.glow.png")) << theme;
        EXPECT_EQ(plate.balloon->image(), SDC::themeImage("balloon.p2.glow.png")) << theme;
        EXPECT_EQ(token.figurcaImage->image(), SDC::themeImage("figure.p2.glow.png")) << theme;
    };

    showAll();
    expectShowing("classic");
    const auto classicGlow = circle.glowImage->image();
    ASSERT_NE(classicGlow, nullptr);

    circle.setGlowAlphaIsEndOfPathWithDelayWithWobble(0, false, 0, false);
    plate.stopGlowing();
    token.stopGlowing();
    SDC::setTheme("night");
    board.reloadTheme();
    showAll();
    expectShowing("night");
    EXPECT_NE(circle.glowImage->image(), classicGlow);
    SDC::setTheme("classic");
}

} // namespace

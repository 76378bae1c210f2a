/*
 * Drives the promotion page through a headless harness and a manually advanced run loop. Each test
 * builds a Promoleaf with the tablet's screen facts, shows it, advances time in fixed steps and
 * checks frames, presentation values, delegate calls and the URLs handed to a recording opener.
 * The fixture points the page at an unused local port so nothing loads by itself; finishLoad calls
 * the web view's load-finished callback directly and clicked asks the page about a link click. The
 * order of show, load, close and advance in each test is therefore what sets up the state under
 * check.
 */
#include "tests/promotion/PromoleafTestSupport.h"

#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/HtmlDocumentView.h"
#include "platform/ui/HtmlDrawWorker.h"
#include "platform/ui/HtmlLayoutWorker.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewRenderer.h"
#include "promotion/PromoleafSDCont.h"

#include <cmath>
#include <sstream>

namespace promoleaf_test {
namespace {

// Counts closes and keeps each action string in order, so tests can check that a close chain
// reports once and that a dialog link hands over its action.
class RecordingDelegate : public PromoleafDelegate {
public:
    void PromoleafClosed(Promoleaf&) override { ++closes; }
    void PromoleafAction(const std::string& action) override { actions.push_back(action); }
    int closes = 0;
    std::vector<std::string> actions;
};

::testing::AssertionResult near(const pf::Rect& a, const pf::Rect& e, double tolerance = 1e-3) {
    // All four values must lie within the tolerance, 1e-3 by default; on failure the actual
    // rectangle is printed so the message shows how far off it was.
    if (std::fabs(a.x() - e.x()) <= tolerance && std::fabs(a.y() - e.y()) <= tolerance &&
        std::fabs(a.width() - e.width()) <= tolerance &&
        std::fabs(a.height() - e.height()) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    std::ostringstream text;
    text << "(" << a.x() << ", " << a.y() << ", " << a.width() << ", " << a.height() << ")";
    return ::testing::AssertionFailure() << text.str();
}

// Each test gets a fresh harness, delegate and page; the page is added to the harness root so taps
// and screenshots reach it.
class PromoleafPageTest : public PromoleafTest {
protected:
    // Order matters here: the device facts and the SDCont reset come before the page is built, so
    // the page is sized for the 768 by 1024 tablet. The opener is installed first so that any
    // address the page opens lands in opened.
    PromoleafPageTest() {
        pf::DeviceFacts facts;
        pf::Device::setFacts(facts); // the tablet
        FMSDCont::resetForTesting();
        pf::Application::shared().setURLOpenerForTesting([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        page = Promoleaf::initWithDelegate(delegate);
        // Nothing listens there: the page never loads by itself; tests say when it has.
        page->setPLbuttonURL("http://127.0.0.1:" +
                             std::to_string(pf::test::LocalHttpServer::unusedPort()) + "/page");
        harness.root().addSubview(page);
    }

    // Runs 0.7 s, past the drop-in, which the first test sees finish between 0.3 and 0.61 s, so
    // the panel is at rest before a test taps or loads.
    void showAndSettle() {
        page->show();
        advance(0.7);
    }
    // Each call counts as one finished load; the page's address has no server, so nothing else
    // reports one.
    void finishLoad() { page->webViewDidFinishLoad(*page->webView); }
    void advance(double seconds) { runLoop.advance(seconds); }
    // Returns the page's answer to a clicked link: true lets the web view load it and false
    // cancels it.
    bool clicked(const std::string& url) {
        pf::URLRequest request;
        request.url = url;
        return page->webViewShouldStartLoadWithRequestNavigationType(
            *page->webView, request, pf::WebViewNavigationType::LinkClicked, true);
    }

    pf::test::HeadlessHarness harness;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<Promoleaf> page;
    // Every address the page handed to the application opener, in order.
    std::vector<std::string> opened;
};

// The 320 by 480 panel is centred on the 768 by 1024 screen: x = (768 - 320) / 2 = 224 and y =
// (1024 - 480) / 2 = 272. It starts one panel height above the screen, at y = -480, with the shade
// fully transparent.
TEST_F(PromoleafPageTest, BuildsThePanelAboveTheScreenAndDropsItIn) {
    EXPECT_TRUE(near(page->frame(), {0, 0, 768, 1024}));
    EXPECT_EQ(PromoleafSDCont::guiTheme(), 0);
    page->show();
    ASSERT_TRUE(page->isShown());
    EXPECT_TRUE(near(page->pannel->frame(), {224, 272, 320, 480}));
    EXPECT_TRUE(near(page->pannel->presentationFrame(), {224, -480, 320, 480}));
    EXPECT_DOUBLE_EQ(page->shade->presentationAlpha(), 0);

    // Subview order is drawing order: back picture, web view, cover, nail, and the close button on
    // top. The shade is the page's first subview, so it lies under the panel.
    const std::vector<pf::View*> order = {page->backPage.get(), page->webView.get(),
                                          page->frontPage.get(), page->nail.get(),
                                          page->closeButton.get()};
    ASSERT_EQ(page->pannel->subviews().size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(page->pannel->subviews()[i].get(), order[i]) << i;
    }
    EXPECT_EQ(page->subviews().front().get(), page->shade.get());
    EXPECT_TRUE(near(page->backPage->frame(), {0, 0, 320, 480}));
    EXPECT_TRUE(near(page->webView->frame(), {27, 39, 266, 390}));
    EXPECT_DOUBLE_EQ(page->webView->cornerRadius(), 5);
    EXPECT_TRUE(page->webView->clipsToBounds());
    EXPECT_FALSE(page->webView->scrollView().bounces());
    EXPECT_TRUE(near(page->frontPage->frame(), {0, 0, 320, 480}));
    EXPECT_TRUE(near(page->progressClip->frame(), {76, 146, 167, 10}));
    EXPECT_TRUE(page->progressClip->clipsToBounds());
    EXPECT_EQ(page->progressClip->superview(), page->frontPage.get());
    EXPECT_TRUE(near(page->nail->frame(), {20, 441, 21, 21}));
    EXPECT_TRUE(near(page->closeButton->frame(), {142, -8, 36, 40}));
    EXPECT_NE(page->backPage->image(), nullptr);
    EXPECT_NE(page->closeButton->backgroundImageForState(pf::ControlStateNormal), nullptr);

    // After 0.3 s the panel is partway down; by 0.61 s it rests at y = 272 and the shade reaches
    // 0.7. The cover stays shut because no load has finished.
    advance(0.3);
    const double midway = page->pannel->presentationFrame().y();
    EXPECT_GT(midway, -480);
    EXPECT_LT(midway, 272);
    advance(0.31);
    EXPECT_TRUE(near(page->pannel->presentationFrame(), {224, 272, 320, 480}));
    EXPECT_NEAR(page->shade->presentationAlpha(), 0.7, 1e-9);
    EXPECT_FALSE(page->isOpen());
}

// The sweep runs from x = -123, its full width left of the 167-wide clip, to x = 167, just past
// the clip's right edge, over 1.3 s. It pauses 0.1 s and then starts again from the left.
TEST_F(PromoleafPageTest, TheSweepCrossesTheClipUntilThePageOpens) {
    page->show();
    EXPECT_TRUE(near(page->progressIndicator->presentationFrame(), {-123, 0, 123, 7}));
    EXPECT_TRUE(near(page->progressIndicator->frame(), {167, 0, 123, 7}));
    advance(1.3);
    EXPECT_TRUE(near(page->progressIndicator->presentationFrame(), {167, 0, 123, 7}));
    advance(0.11); // the next run starts 0.1 s after the last ended
    EXPECT_LT(page->progressIndicator->presentationFrame().x(), -100);
    advance(1.3);
    EXPECT_GT(page->progressIndicator->presentationFrame().x(), 160);
}

// After a finished load the sweep fades in about 0.3 s, and the cover opens about 0.3 s after
// that.
TEST_F(PromoleafPageTest, ALoadedPageFadesTheSweepAndSwingsTheCoverAboutTheNail) {
    showAndSettle();
    finishLoad();
    advance(0.31);
    EXPECT_NEAR(page->progressIndicator->presentationAlpha(), 0, 1e-9);
    EXPECT_FALSE(page->isOpen());
    advance(0.3);
    ASSERT_TRUE(page->isOpen());
    // The anchor is the nail's centre in cover coordinates: a nail at (20, 441) sized 21 gives
    // (30.5, 451.5), so the anchor is (30.5 / 320, 451.5 / 480), about (0.0953, 0.9406).
    EXPECT_NEAR(page->frontPage->anchorPoint().x, 30.5 / 320, 1e-9);
    EXPECT_NEAR(page->frontPage->anchorPoint().y, 451.5 / 480, 1e-9);
    EXPECT_NEAR(page->frontPage->anchorPoint().x, 0.0953, 1e-4);
    EXPECT_NEAR(page->frontPage->anchorPoint().y, 0.9406, 1e-4);
    // With the identity transform the frame is unchanged, which shows that moving the anchor did
    // not shift the cover.
    page->frontPage->setTransform(pf::AffineTransform::identity());
    EXPECT_TRUE(near(page->frontPage->frame(), {0, 0, 320, 480}));
    // Once the turn has animated, the angle atan2(b, a) of the presentation transform must equal
    // the angle that was set.
    page->frontPage->setTransform(pf::AffineTransform::makeRotation(1.7453293));
    advance(0.81);
    const pf::AffineTransform t = page->frontPage->presentationTransform();
    EXPECT_NEAR(std::atan2(t.b, t.a), 1.7453293, 1e-6);
    // The nail stays where it is: the cover turns about it.
    const pf::Point pin = page->frontPage->convertPointToView({30.5, 451.5}, page->pannel.get());
    EXPECT_NEAR(pin.x, 30.5, 1e-6);
    EXPECT_NEAR(pin.y, 451.5, 1e-6);

    // A second load that finishes fades again but opens nothing more.
    finishLoad();
    // This second finishLoad must not run the opening again.
    advance(2);
    EXPECT_TRUE(page->isOpen());
}

// close first shuts the cover, taking about 0.6 s, while the panel stays at 272; only then does
// the panel rise. Once the chain ends, the page has dropped its shade and web view and emptied its
// subviews, but it stays in the root until the delegate removes it.
TEST_F(PromoleafPageTest, TheCloseChainShutsTheCoverLiftsThePanelAndTellsTheDelegateOnce) {
    showAndSettle();
    finishLoad();
    advance(1.5);
    ASSERT_TRUE(page->isOpen());
    page->close();
    EXPECT_FALSE(page->isOpen());
    advance(0.59);
    EXPECT_NEAR(std::atan2(page->frontPage->presentationTransform().b,
                           page->frontPage->presentationTransform().a),
                0, 1e-2);
    EXPECT_NEAR(page->pannel->presentationFrame().y(), 272, 1e-6);
    advance(0.02); // the cover has shut: the panel rises
    // Five more closes, and taps at (5, 5) outside the panel, while the chain runs must not start
    // a second chain or a second report.
    for (int i = 0; i < 5; ++i) {
        page->close();
        harness.tapAt({5, 5});
    }
    EXPECT_LT(page->pannel->presentationFrame().y(), 272);
    EXPECT_EQ(delegate->closes, 0);
    advance(0.6);
    EXPECT_EQ(delegate->closes, 1);
    EXPECT_FALSE(page->isShown());
    EXPECT_EQ(page->shade, nullptr);
    EXPECT_EQ(page->webView, nullptr);
    EXPECT_TRUE(page->subviews().empty());
    EXPECT_EQ(page->superview(), &harness.root()); // the delegate takes it away
    // A long wait afterwards shows that no delayed callback reports a second close.
    advance(5);
    EXPECT_EQ(delegate->closes, 1);
}

// The leaving panel shows a fixed picture taken when close begins. The page turns green right
// after close, yet the sampled area stays red on the first frame and never shows green, and the
// document view renders no more times than before the close.
TEST_F(PromoleafPageTest, TheCloseChainSlidesAPictureOfThePageAsItWasWhenClosingBegan) {
    showAndSettle();
    const std::shared_ptr<pf::WebView> web = page->webView; // read after the chain frees it
    // Loads a block of one colour as tall as the web view, 390 px, then waits for the layout
    // worker and drains the run loop so the document is in place before the next frame.
    auto showPage = [&](const char* colour) {
        web->loadHTMLString(std::string("<body style='margin:0'><div style='height:390px;"
                                        "background:") +
                                colour + "'></div></body>",
                            "http://127.0.0.1/");
        pf::HtmlLayoutWorker::shared().waitUntilIdle();
        runLoop.runUntilIdle();
    };
    // One frame: advance the clock, composite, then wait for the drawing worker so the next frame
    // sees its output.
    auto frame = [&](double seconds) {
        advance(seconds);
        harness.compositor().render();
        pf::HtmlDrawWorker::shared().waitUntilIdle();
    };
    // Samples every second pixel in x 300 to 478 and y 400 to 598, which is 90 by 100 = 9000
    // pixels, and returns the fraction that pass the test.
    auto share = [&](bool (*test)(const pf::Pixel&)) {
        const auto shot = harness.screenshot();
        int hits = 0, all = 0;
        for (int y = 400; y < 600; y += 2) {
            for (int x = 300; x < 480; x += 2) {
                hits += test(shot->pixelAt(x, y)) ? 1 : 0;
                ++all;
            }
        }
        return double(hits) / all;
    };
    auto red = [](const pf::Pixel& p) { return p.r > 180 && p.g < 80 && p.b < 80; };
    auto green = [](const pf::Pixel& p) { return p.g > 150 && p.r < 80 && p.b < 80; };
    showPage("#e00000");
    // Up to 150 frames of 1/60 s for the load to end, the cover to open and the drawing to catch
    // up; the extra second lets the swing finish.
    for (int i = 0; i < 150 && !web->documentView().showsCurrentDrawing(); ++i) {
        frame(1.0 / 60); // the load ends, the cover swings open, the page is drawn
    }
    frame(1.0);
    ASSERT_TRUE(page->isOpen());
    EXPECT_GT(share(red), 0.5);
    const int drawings = web->documentView().renderCount();

    page->close();
    showPage("#00c000"); // the page changes while it leaves
    frame(1.0 / 60);
    EXPECT_GT(share(red), 0.5);
    // 80 frames of 1/60 s, about 1.33 s, which is longer than the 1.3 s the other tests allow for
    // a close. Every one of those frames must show no green at all.
    for (int i = 0; i < 80; ++i) {
        frame(1.0 / 60);
        EXPECT_EQ(share(green), 0);
    }
    EXPECT_EQ(delegate->closes, 1);
    EXPECT_EQ(web->documentView().renderCount(), drawings);
}

// While the shade fades, the board beside the panel must read as white scaled by 1 - alpha.
// Through the whole show, open and close, the renderer must draw no offscreen group, so
// groupsDrawn ends where it started.
TEST_F(PromoleafPageTest, TheShadeFadesOverTheBoardWithoutALayerOfTheCanvasEachFrame) {
    harness.root().setBackgroundColor(pf::Color::whiteColor());
    harness.compositor().render();
    const uint64_t layers = pf::ViewRenderer::groupsDrawn();
    auto frames = [&](double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            advance(1.0 / 60);
            harness.compositor().renderIfNeeded();
        }
    };
    page->show();
    frames(0.3);
    // Half way through the drop-in the shade darkens what lies beside the panel.
    const double alpha = page->shade->presentationAlpha();
    ASSERT_GT(alpha, 0.1);
    ASSERT_LT(alpha, 0.6);
    const auto shot = harness.screenshot();
    // For example, at alpha 0.35 the red channel is 255 × 0.65, about 166, within 2.
    EXPECT_NEAR(shot->pixelAt(20, 20).r, 255 * (1 - alpha), 2);
    frames(0.4);
    finishLoad();
    frames(1.5); // the sweep fades, the cover swings open
    ASSERT_TRUE(page->isOpen());
    page->close();
    frames(1.5);
    EXPECT_EQ(delegate->closes, 1);
    EXPECT_EQ(pf::ViewRenderer::groupsDrawn(), layers);
}

// The panel spans x 224 to 544 and y 272 to 752, so taps exactly on an edge leave it open, while
// one point outside any edge starts closing. A fresh delegate for each outside tap shows that each
// tap gives exactly one close, and the page is shown again before the next tap.
TEST_F(PromoleafPageTest, TouchesOnTheEdgeStayAndOnePointBeyondCloses) {
    showAndSettle();
    const pf::Point onEdges[] = {{224, 500}, {544, 500}, {300, 272}, {300, 752}, {300, 400}};
    for (const pf::Point p : onEdges) {
        harness.tapAt(p);
        EXPECT_FALSE(page->isClosing()) << p.x << ", " << p.y;
    }
    const pf::Point beyond[] = {{223, 500}, {545, 500}, {300, 271}, {300, 753}};
    for (const pf::Point p : beyond) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        auto fresh = std::make_shared<RecordingDelegate>();
        page->setDelegate(fresh);
        harness.tapAt(p);
        EXPECT_TRUE(page->isClosing());
        advance(1.3);
        EXPECT_EQ(fresh->closes, 1);
        showAndSettle();
    }
}

// Four taps on the close button still give only one close once the chain ends.
TEST_F(PromoleafPageTest, TheCloseButtonClosesOnce) {
    showAndSettle();
    for (int i = 0; i < 4; ++i) {
        harness.tap(*page->closeButton);
    }
    advance(1.3);
    EXPECT_EQ(delegate->closes, 1);
}

// Repeated calls to show keep the same panel and leave the page with two subviews, the shade and
// the panel.
TEST_F(PromoleafPageTest, ShowWhileShownIsIgnored) {
    page->show();
    const pf::View* panel = page->pannel.get();
    page->show();
    advance(0.2);
    page->show();
    EXPECT_EQ(page->pannel.get(), panel);
    EXPECT_EQ(page->subviews().size(), 2u);
}

// At 0.35 s the fade is done and the opening is still pending. Closing then, even with another
// load arriving, must cancel it, and the next show starts with the cover shut.
TEST_F(PromoleafPageTest, APendingOpenDuringTheCloseDoesNotOpenTheCover) {
    showAndSettle();
    finishLoad();
    advance(0.35); // the fade is done; the opening is due 0.3 s later
    page->close();
    finishLoad(); // a late load as well
    advance(3);
    EXPECT_FALSE(page->isOpen());
    EXPECT_EQ(delegate->closes, 1);
    EXPECT_FALSE(page->isShown());
    // The next visit starts from a shut page.
    showAndSettle();
    EXPECT_FALSE(page->isOpen());
    finishLoad();
    advance(1.5);
    EXPECT_TRUE(page->isOpen());
}

// None of these addresses is a usable web address, so hasPageAddress is false and show builds
// nothing; a nullopt address behaves the same. A tap on the board still ends in one close reported
// to the delegate.
TEST_F(PromoleafPageTest, WithoutAWebAddressNothingIsBuilt) {
    for (const char* address :
         {"", "file:///etc/passwd", "mailto:x@a.example", "javascript:x", "close://", "http://"}) {
        SCOPED_TRACE(address);
        page->setPLbuttonURL(std::string(address));
        EXPECT_FALSE(page->hasPageAddress());
        page->show();
        EXPECT_FALSE(page->isShown());
        EXPECT_TRUE(page->subviews().empty());
    }
    page->setPLbuttonURL(std::nullopt);
    EXPECT_FALSE(page->hasPageAddress());
    // A page left over the board anyway goes away on the first touch.
    harness.tapAt({400, 500});
    runLoop.runUntilIdle();
    EXPECT_EQ(delegate->closes, 1);
}

TEST_F(PromoleafPageTest, LinksCloseOpenOutsideAndHandActionsToTheDelegate) {
    showAndSettle();
    EXPECT_TRUE(clicked("https://a.example/more"));
    EXPECT_FALSE(clicked("file:///etc/passwd"));
    EXPECT_FALSE(clicked("safari://a.example/x"));
    EXPECT_FALSE(page->isClosing());
    EXPECT_FALSE(clicked("close://https|a.example/after"));
    EXPECT_TRUE(page->isClosing());
    EXPECT_EQ(opened, (std::vector<std::string>{"http://a.example/x", "https://a.example/after"}));
    advance(1.3);
    EXPECT_EQ(delegate->closes, 1);

    showAndSettle();
    EXPECT_FALSE(clicked("dialog://share"));
    advance(1.3);
    EXPECT_EQ(delegate->actions, std::vector<std::string>{"share"});
    EXPECT_EQ(delegate->closes, 2);
}

// For the configured server's page, the first load's address is the given one followed by m=iPad,
// v=12.0 and more parameters. An address on another host loads exactly as given.
TEST_F(PromoleafPageTest, TheFirstLoadGoesThroughThePolicyWithTheParametersOnlyOnTheServer) {
    configureServer("https://promo.example");
    page->setPLbuttonURL("https://promo.example/page?id=7");
    page->show();
    EXPECT_EQ(
        page->webView->currentURL().rfind("https://promo.example/page?id=7&m=iPad&v=12.0&", 0), 0u)
        << page->webView->currentURL();
    page->close();
    advance(1.3);
    page->setPLbuttonURL("https://elsewhere.example/page");
    page->show();
    EXPECT_EQ(page->webView->currentURL(), "https://elsewhere.example/page");
}

} // namespace
} // namespace promoleaf_test

namespace promoleaf_test {
namespace {

// The shade at 0.7 over a white board leaves 255 × 0.3, about 77, in the red channel at (100,
// 900), which lies outside the panel.
TEST_F(PromoleafPageTest, TheShadeDimsTheBoard) {
    auto board = std::make_shared<pf::View>(pf::Rect{0, 0, 768, 1024});
    board->setBackgroundColor(pf::Color::whiteColor());
    harness.root().insertSubviewAtIndex(board, 0);
    showAndSettle();
    const auto shot = harness.screenshot();
    const pf::Pixel dimmed = shot->pixelAt(100, 900);
    EXPECT_NEAR(dimmed.r, 255 * 0.3, 3);
}

} // namespace
} // namespace promoleaf_test

namespace promoleaf_test {
namespace {

// With phone facts that give screenTypeIPhone35, panelFrame is the whole 320 by 480 starting at
// the origin.
TEST_F(PromoleafPageTest, OnASmallScreenThePanelFillsIt) {
    pf::DeviceFacts facts;
    facts.idiom = pf::UserInterfaceIdiom::Phone;
    facts.machine = "iPhone3,1";
    pf::Device::setFacts(facts);
    FMSDCont::resetForTesting();
    ASSERT_EQ(FMSDCont::screenType(), screenTypeIPhone35);
    EXPECT_TRUE(near(Promoleaf::panelFrame(), {0, 0, 320, 480}));
}

} // namespace
} // namespace promoleaf_test

/*
 * Tests WebView in a headless harness: loading HTML strings and HTTP pages, layout on the
 * HtmlLayoutWorker thread, drawing on the HtmlDrawWorker thread, and what the delegate hears. The
 * main loop is a manual run loop, so tests drive it by hand with settle, waitFor or advance, and
 * judge the result by the share of red or green pixels in boxes of a harness screenshot.
 * DrawingThreadHold blocks the drawing thread to catch frames taken before a drawing is ready, and
 * WebViewWithoutThreadTest swaps in workers whose threads cannot start to follow the failure
 * paths.
 */
#include "platform/ui/WebView.h"

#include "platform/foundation/HttpSession.h"
#include "platform/ui/HtmlContainer.h"
#include "platform/ui/HtmlDocumentView.h"
#include "platform/ui/HtmlDrawWorker.h"
#include "platform/ui/HtmlLayoutWorker.h"
#include "platform/ui/Image.h"
#include "tests/support/HeadlessHarness.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ManualRunLoop.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pf {
namespace {

// Color channels run from 0 to 1; the bytes are a whole PNG file as a server or decoder would
// receive it.
std::vector<uint8_t> pngOf(int width, int height, double r, double g, double b) {
    const std::string png = test::pngBytes(*test::solidImage(width, height, Color(r, g, b)));
    return {png.begin(), png.end()};
}

struct Navigation {
    std::string url;
    WebViewNavigationType type;
};

// Records each navigation offered with its type and answers it with allow; counts finished loads
// and keeps each error text.
class RecordingDelegate : public WebViewDelegate {
public:
    bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const URLRequest& request,
                                                         WebViewNavigationType type,
                                                         bool) override {
        asked.push_back({request.url, type});
        return allow;
    }
    void webViewDidFinishLoad(WebView&) override { ++finished; }
    void webViewDidFailLoadWithError(WebView&, const std::string& error) override {
        failures.push_back(error);
    }
    bool allow = true;
    std::vector<Navigation> asked;
    int finished = 0;
    std::vector<std::string> failures;
};

class WebViewTest : public ::testing::Test {
protected:
    // The shared HTTP session is reset before the view exists so no earlier test's session state
    // reaches it; the view sits at (100, 100), 266 x 390, on the harness root.
    WebViewTest() {
        HttpSession::resetSharedForTesting();
        web = std::make_shared<WebView>(Rect{100, 100, 266, 390});
        web->setDelegate(delegate);
        harness.root().addSubview(web);
    }
    ~WebViewTest() override { HttpSession::resetSharedForTesting(); }

    // Runs the main loop and the layout worker until neither has anything left to do.
    void settle() {
        // A main-loop pass can hand new work to the layout worker, whose result comes back as
        // main-loop work, so the worker is waited on before every pass and the loop ends only when
        // a pass finds nothing to run.
        do {
            HtmlLayoutWorker::shared().waitUntilIdle();
        } while (loop.loop().runOnePass());
    }
    // For work on real threads, such as HTTP fetches, that the loop cannot finish by itself:
    // passes run with a 1 ms sleep between them, and after 3 seconds of wall time the wait gives
    // up and returns false.
    bool waitFor(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            loop.loop().runOnePass();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The canvas once the page's part in sight is drawn: the first frame asks the drawing
    // thread for it, a later one shows it.
    std::shared_ptr<Image> drawnScreenshot() {
        // The first shot only asks for the drawing; waiting on the worker and then running the
        // loop brings the finished drawing back to the main thread so the second shot shows it.
        harness.screenshot();
        HtmlDrawWorker::shared().waitUntilIdle();
        loop.runUntilIdle();
        return harness.screenshot();
    }
    // Share of pixels of a canvas box that pass a test, in a shot or once drawn.
    static double share(const Image& shot, const Rect& box,
                        const std::function<bool(const Pixel&)>& test) {
        // Pixels are visited at whole coordinates from min to max, exclusive of max; an empty box
        // gives 0 rather than dividing by zero.
        int hits = 0, all = 0;
        for (int y = int(box.minY()); y < int(box.maxY()); ++y) {
            for (int x = int(box.minX()); x < int(box.maxX()); ++x) {
                hits += test(shot.pixelAt(x, y)) ? 1 : 0;
                ++all;
            }
        }
        return all ? double(hits) / all : 0;
    }
    double share(const Rect& box, const std::function<bool(const Pixel&)>& test) {
        return share(*drawnScreenshot(), box, test);
    }
    // Loose limits so blended edges of text still count; the 0.8 green used below comes out near
    // 204, above 150.
    static bool isRed(const Pixel& p) { return p.r > 180 && p.g < 80 && p.b < 80; }
    static bool isGreen(const Pixel& p) { return p.g > 150 && p.r < 80 && p.b < 80; }

    test::ManualRunLoop loop;
    test::HeadlessHarness harness;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<WebView> web;
};

TEST_F(WebViewTest, DrawsTheTextOfAPageInsideItsRectangle) {
    web->loadHTMLString("<html><head><title>Hi</title><style>h1{color:#e00000;font-size:40px}"
                        "</style></head><body><h1>HEADING</h1><p>Some words.</p></body></html>",
                        "https://a.example/");
    settle();
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_EQ(web->title(), "Hi");
    // The heading covers only part of its box, so a small share is enough; the two boxes above y
    // 100 and from y 490 down lie outside the view and must have no red at all.
    EXPECT_GT(share({100, 100, 266, 80}, isRed), 0.02);
    EXPECT_EQ(share({0, 0, 768, 100}, isRed), 0);
    EXPECT_EQ(share({0, 490, 768, 534}, isRed), 0);
}

TEST_F(WebViewTest, ALongPageScrollsInsideTheView) {
    std::string html = "<body style='margin:0'><div style='height:2000px'>top</div>"
                       "<div style='height:50px;background:#00c000'></div></body>";
    web->loadHTMLString(html, "https://a.example/");
    settle();
    // The two divs stack to 2000 + 50 = 2050 points, which becomes the scroll view's content
    // height; at offset 0 the green div is far below the 390-point view.
    EXPECT_NEAR(web->documentHeight(), 2050, 1);
    EXPECT_NEAR(web->scrollView().contentSize().height, 2050, 1);
    EXPECT_EQ(share({100, 100, 266, 390}, isGreen), 0);
    // At the largest offset the last 50 points of the page fill the view's bottom, canvas y 440 to
    // 490.
    web->scrollView().setContentOffset({0, web->scrollView().maximumContentOffset().y});
    EXPECT_GT(share({100, 440, 266, 50}, isGreen), 0.9);
}

TEST_F(WebViewTest, ALinkClickIsOfferedAsAMainFrameNavigation) {
    web->loadHTMLString("<body style='margin:0'><a href='next.html?x=1' style='display:block;"
                        "height:100px'>go on</a><a href='javascript:alert(1)' "
                        "style='display:block;height:100px'>script</a></body>",
                        "https://a.example/dir/page.html");
    // Only taps are of interest, so the load's own offers are cleared, and refusing keeps the page
    // in place for the later taps.
    settle();
    delegate->asked.clear();
    delegate->allow = false;
    // Canvas y 150 is page y 50, inside the first 100-point link; the relative href resolves
    // against the page's directory.
    harness.tapAt({150, 150});
    ASSERT_EQ(delegate->asked.size(), 1u);
    EXPECT_EQ(delegate->asked[0].url, "https://a.example/dir/next.html?x=1");
    EXPECT_EQ(delegate->asked[0].type, WebViewNavigationType::LinkClicked);
    // Page y 150 falls in the second link; a javascript: URL is offered as written.
    harness.tapAt({150, 250});
    ASSERT_EQ(delegate->asked.size(), 2u);
    EXPECT_EQ(delegate->asked[1].url, "javascript:alert(1)");
    harness.tapAt({150, 400}); // no link there
    EXPECT_EQ(delegate->asked.size(), 2u);
    EXPECT_EQ(web->currentURL(), "https://a.example/dir/page.html");
}

// The server answers /page and /green.png and gives 404 for anything else; the page also names a
// missing image and a file URL.
TEST_F(WebViewTest, FetchesThePageAndItsImagesOverHttp) {
    const std::vector<uint8_t> png = pngOf(100, 60, 0, 0.8, 0);
    test::LocalHttpServer server([&](const std::string& path) {
        if (path == "/page") {
            return test::LocalHttpServer::response(
                200, "<body style='margin:0'><img src='/green.png'><img src='/missing.png'>"
                     "<img src='file:///etc/passwd'></body>");
        }
        if (path == "/green.png") {
            return test::LocalHttpServer::response(200, std::string(png.begin(), png.end()));
        }
        return test::LocalHttpServer::response(404, "no");
    });
    URLRequest request;
    request.url = server.url("/page");
    web->loadRequest(request);
    // The delegate is asked once, with type Other, during loadRequest itself.
    ASSERT_EQ(delegate->asked.size(), 1u);
    EXPECT_EQ(delegate->asked[0].type, WebViewNavigationType::Other);
    ASSERT_TRUE(waitFor([&] { return delegate->finished > 0; }));
    // A 404 image does not fail the load.
    EXPECT_TRUE(delegate->failures.empty());
    EXPECT_GT(share({100, 100, 100, 60}, isGreen), 0.95);
    EXPECT_EQ(server.requestCount(), 3); // the page and two images; no file is read
}

// Refused loads and non-HTTP schemes both end without a finish; only the file URL is reported as a
// failure.
TEST_F(WebViewTest, ARefusedLoadFetchesNothingAndOtherSchemesFail) {
    test::LocalHttpServer server(
        [](const std::string&) { return test::LocalHttpServer::response(200, "<p>x</p>"); });
    delegate->allow = false;
    URLRequest request;
    request.url = server.url("/page");
    web->loadRequest(request);
    // Waiting 50 ms of real time gives any fetch that was wrongly started time to reach the server
    // before the count is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    loop.runUntilIdle();
    EXPECT_EQ(server.requestCount(), 0);
    delegate->allow = true;
    request.url = "file:///etc/passwd";
    web->loadRequest(request);
    loop.runUntilIdle();
    EXPECT_EQ(delegate->failures.size(), 1u);
    EXPECT_EQ(delegate->finished, 0);
}

TEST_F(WebViewTest, AStalledLoadFailsAfterItsTimeout) {
    test::LocalHttpServer server([](const std::string&) { return std::string(); }); // stalls
    URLRequest request;
    request.url = server.url("/slow");
    request.timeoutInterval = 60;
    web->loadRequest(request);
    // Time here is the manual loop's, so the 60 second timeout has not passed at 59.9 but has at
    // 60.1.
    loop.advance(59.9);
    EXPECT_TRUE(web->isLoading());
    loop.advance(0.2);
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(delegate->failures.size(), 1u);
}

TEST_F(WebViewTest, APageWithNoTimeLeftFailsQuietlyAndTheNextOneShows) {
    // A zero budget leaves the layout no time, so the load fails with one error and no document is
    // kept; the normal budget then lets the next page draw.
    web->setLayoutTimeBudget(0);
    web->loadHTMLString("<p>" + std::string(2000, 'x') + "</p>", "https://a.example/");
    settle();
    EXPECT_EQ(delegate->finished, 0);
    ASSERT_EQ(delegate->failures.size(), 1u);
    EXPECT_FALSE(web->documentView().hasDocument());
    web->setLayoutTimeBudget(WebView::kLayoutSeconds);
    web->loadHTMLString("<h1 style='color:#e00000'>NEXT</h1>", "https://a.example/");
    settle();
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_GT(share({100, 100, 266, 80}, isRed), 0.01);
}

// Keeps the drawing thread busy until released, as a page dear to draw would.
class DrawingThreadHold {
public:
    // The task waits on the shared State until released; it holds its own copy of the pointer, so
    // the mutex and flag stay alive even if the hold is destroyed while the task is still waking.
    DrawingThreadHold() {
        HtmlDrawWorker::shared().submit([state = state_] {
            std::unique_lock lock(state->mutex);
            state->changed.wait(lock, [&] { return state->released; });
        });
    }
    // Releasing on destruction keeps a failed expectation inside the scope from leaving the
    // drawing thread blocked for later tests.
    ~DrawingThreadHold() { release(); }
    DrawingThreadHold(const DrawingThreadHold&) = delete;
    DrawingThreadHold& operator=(const DrawingThreadHold&) = delete;
    // The flag is set under the mutex before notifying, so the waiting task cannot miss it between
    // its check and its wait.
    void release() {
        std::lock_guard lock(state_->mutex);
        state_->released = true;
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

TEST_F(WebViewTest, FramesDoNotWaitForThePageToBeDrawnAndShowTheLastDrawing) {
    // The count is read first and must be unchanged at the end: each frame's drawing in this test
    // comes only from the drawing thread.
    const int drawsBefore = HtmlContainer::drawsOffTheDrawingThread();
    const Rect box{100, 100, 266, 390};
    web->loadHTMLString("<body style='margin:0'><div style='height:390px;background:#e00000'>"
                        "</div></body>",
                        "https://a.example/");
    settle();
    {
        DrawingThreadHold busy;
        // The frame asks for the drawing and shows what it has: nothing yet.
        EXPECT_EQ(share(*harness.screenshot(), box, isRed), 0);
        EXPECT_FALSE(web->documentView().showsCurrentDrawing());
    }
    // Once released, the drawing completes and share() shows it, nearly all red.
    EXPECT_GT(share(box, isRed), 0.99);
    EXPECT_TRUE(web->documentView().showsCurrentDrawing());

    // Another page: the last drawing stays until the new one is done.
    web->loadHTMLString("<body style='margin:0'><div style='height:390px;background:#00c000'>"
                        "</div></body>",
                        "https://a.example/");
    settle();
    {
        DrawingThreadHold busy;
        // The green page's drawing is held back, so the frame still shows the red drawing of the
        // page before.
        EXPECT_GT(share(*harness.screenshot(), box, isRed), 0.99);
    }
    EXPECT_GT(share(box, isGreen), 0.99);
    EXPECT_EQ(HtmlContainer::drawsOffTheDrawingThread(), drawsBefore);
}

// A tap made while a drawing is pending is held: neither tap is offered until the drawing is done,
// then only the one on the link is.
TEST_F(WebViewTest, ATapWhileThePageIsBeingDrawnFindsItsLinkAfterTheDrawing) {
    web->loadHTMLString("<body style='margin:0'><a href='next.html' style='display:block;"
                        "height:100px'>go on</a></body>",
                        "https://a.example/");
    settle();
    delegate->asked.clear();
    delegate->allow = false;
    {
        DrawingThreadHold busy;
        harness.screenshot(); // a drawing is asked for
        harness.tapAt({150, 150});
        harness.tapAt({150, 400}); // no link there
        EXPECT_TRUE(delegate->asked.empty());
    }
    HtmlDrawWorker::shared().waitUntilIdle();
    loop.runUntilIdle();
    ASSERT_EQ(delegate->asked.size(), 1u);
    EXPECT_EQ(delegate->asked[0].url, "https://a.example/next.html");
}

// The view is removed and its last owner released while its drawing request waits on the blocked
// thread; the drawing then finishes and the loop runs with no view left to hear of it.
TEST_F(WebViewTest, AViewGoneWhileItsDrawingWaitsHearsNothingOfIt) {
    web->loadHTMLString("<p>words</p>", "https://a.example/");
    settle();
    {
        DrawingThreadHold busy;
        harness.screenshot();
        web->removeFromSuperview();
        web.reset();
    }
    HtmlDrawWorker::shared().waitUntilIdle();
    loop.runUntilIdle();
    EXPECT_EQ(web, nullptr);
}

// Backgrounds of a hundred boxes in one another, tiled with a tiny picture or with a large one
// drawn tiny: every tile is drawn, and the large picture is scaled once for all of them.
struct TiledBackground {
    const char* name;
    int pictureSide;
    const char* size;
};

TEST_F(WebViewTest, TiledBackgroundsCoverTheirBoxesFromOneScaledPicture) {
    const TiledBackground cases[] = {
        {"one-pixel picture", 1, ""},
        {"large picture four points wide", 1024, "background-size:4px 4px;"}};
    for (const TiledBackground& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> png = pngOf(c.pictureSide, c.pictureSide, 0.9, 0, 0);
        // Each box is at least 390 points high and has a repeating red background, and the hundred
        // are nested one in another.
        std::string box = "<div style='height:100%;min-height:390px;background:url(/tile.png) "
                          "repeat;" +
                          std::string(c.size) + "'>";
        std::string html = "<body style='margin:0'>";
        for (int i = 0; i < 100; ++i) {
            html += box;
        }
        for (int i = 0; i < 100; ++i) {
            html += "</div>";
        }
        html += "</body>";
        test::LocalHttpServer server([&](const std::string& path) {
            if (path == "/page") {
                return test::LocalHttpServer::response(200, html);
            }
            return test::LocalHttpServer::response(200, std::string(png.begin(), png.end()));
        });
        delegate->finished = 0;
        URLRequest request;
        request.url = server.url("/page");
        web->loadRequest(request);
        ASSERT_TRUE(waitFor([&] { return delegate->finished > 0; }));
        // The count is taken once the page has loaded, so the difference covers only drawing: at
        // most one resampling for all hundred boxes.
        const uint64_t resamplings = Image::resamplings();
        EXPECT_GT(share({100, 100, 266, 390}, isRed), 0.99);
        EXPECT_LE(Image::resamplings() - resamplings, 1u);
    }
}

// A valid PNG 4097 pixels wide is refused, as are half a PNG and data that starts as a GIF.
TEST(WebViewImageTest, OversizedOrBrokenPicturesAreRefused) {
    EXPECT_NE(WebView::decodeImage(pngOf(10, 10, 1, 0, 0)), nullptr);
    EXPECT_EQ(WebView::decodeImage(pngOf(4097, 1, 1, 0, 0)), nullptr);
    std::vector<uint8_t> truncated = pngOf(10, 10, 1, 0, 0);
    truncated.resize(truncated.size() / 2);
    EXPECT_EQ(WebView::decodeImage(truncated), nullptr);
    EXPECT_EQ(WebView::decodeImage({'G', 'I', 'F', '8', '9', 'a'}), nullptr);
    // A header claiming a huge picture is refused before anything is decoded.
    std::vector<uint8_t> claim = pngOf(10, 10, 1, 0, 0);
    // In a PNG, byte 16 is the top byte of the header's width (8 signature bytes, then 4 of length
    // and 4 of chunk type), so this claims a width of at least 0x7F000000.
    claim[16] = 0x7F;
    EXPECT_EQ(WebView::decodeImage(claim), nullptr);
}

// A worker thread the system will not start: the load fails, as the page's other failures
// do, and the next page shows once the thread can start.
class WebViewWithoutThreadTest : public WebViewTest {
protected:
    // More than any address space holds: the system refuses to make such a stack.
    static constexpr size_t kRefusedStackBytes = size_t(1) << 60;

    // Both workers finish whatever is queued, then are rebuilt with working threads so later tests
    // are not left with a refused one.
    ~WebViewWithoutThreadTest() override {
        HtmlLayoutWorker::shared().waitUntilIdle();
        HtmlDrawWorker::shared().waitUntilIdle();
        HtmlLayoutWorker::resetSharedForTesting();
        HtmlDrawWorker::resetSharedForTesting();
    }
    void loadRedPage() {
        web->loadHTMLString("<body style='margin:0'><div style='height:390px;"
                            "background:#e00000'></div></body>",
                            "https://a.example/");
    }
    // The web view's own rectangle on the canvas.
    static constexpr Rect kBox{100, 100, 266, 390};
};

TEST_F(WebViewWithoutThreadTest, NoLayoutThreadFailsTheLoadOnALaterTurn) {
    // This layout worker's thread cannot start; loadHTMLString returns without reporting, and the
    // failure with its text arrives on a later loop pass.
    HtmlLayoutWorker::resetSharedForTesting(kRefusedStackBytes);
    loadRedPage();
    EXPECT_TRUE(delegate->failures.empty()); // not inside the call
    settle();
    ASSERT_EQ(delegate->failures.size(), 1u);
    EXPECT_EQ(delegate->failures[0], "the page could not be laid out");
    EXPECT_EQ(delegate->finished, 0);
    EXPECT_FALSE(web->isLoading());
    EXPECT_FALSE(web->documentView().hasDocument());

    // With a working layout worker again, the next page loads and shows in full.
    HtmlLayoutWorker::resetSharedForTesting();
    loadRedPage();
    settle();
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_GT(share(kBox, isRed), 0.99);
}

TEST_F(WebViewWithoutThreadTest, NoDrawingThreadFailsTheLoadBeforeThePageIsShown) {
    // With no drawing thread the load fails and no document is kept, so the page is never shown.
    HtmlDrawWorker::resetSharedForTesting(kRefusedStackBytes);
    loadRedPage();
    settle();
    ASSERT_EQ(delegate->failures.size(), 1u);
    EXPECT_EQ(delegate->failures[0], "the page could not be drawn");
    EXPECT_EQ(delegate->finished, 0);
    EXPECT_FALSE(web->documentView().hasDocument());

    HtmlDrawWorker::resetSharedForTesting();
    loadRedPage();
    settle();
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_GT(share(kBox, isRed), 0.99);
}

// The view changes width while the page is laid out, and the layout at the new width cannot be
// asked for: the load fails there, and nothing more of it starts (its image is never fetched).
TEST_F(WebViewWithoutThreadTest, ALoadFailedByItsRelayoutFetchesNoImages) {
    test::LocalHttpServer server([](const std::string& path) {
        return path == "/next" ? test::LocalHttpServer::response(200, "<p>next</p>")
                               : test::LocalHttpServer::response(404, "no");
    });
    // The picture would get a 404, but the failed relayout must keep it from being asked for at
    // all.
    web->loadHTMLString("<body style='margin:0'><img src='/picture.png'></body>", server.url("/"));
    HtmlLayoutWorker::shared().waitUntilIdle(); // the layout waits on the main loop
    // Narrowing the view from 266 to 200 wide calls for a new layout, which the worker set up next
    // cannot run.
    web->setFrame(Rect{100, 100, 200, 390});
    HtmlLayoutWorker::resetSharedForTesting(kRefusedStackBytes);
    settle();
    ASSERT_EQ(delegate->failures.size(), 1u);
    EXPECT_EQ(delegate->failures[0], "the page could not be laid out");
    EXPECT_FALSE(web->isLoading());

    // A fetch started before the next page's would have reached the server by the time that
    // page has come.
    HtmlLayoutWorker::resetSharedForTesting();
    URLRequest request;
    request.url = server.url("/next");
    web->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return delegate->finished > 0; }));
    // The only request the server saw is the next page's, so the picture of the failed load was
    // never fetched.
    EXPECT_EQ(server.requestLines(), std::vector<std::string>{"GET /next HTTP/1.1"});
}

// The drawing thread goes after the page is shown: the view does not wait for a picture that
// cannot come, the load under way fails, and the page is drawn once a thread can start.
TEST_F(WebViewWithoutThreadTest, ADrawingThatCannotBeAskedForFailsTheLoadAndIsAskedAgain) {
    // The image never comes, so the load stays under way.
    test::LocalHttpServer server([](const std::string&) { return std::string(); });
    // The picture never arrives, so after settling the document is shown while the load is still
    // under way.
    web->loadHTMLString("<body style='margin:0'><div style='height:390px;background:#e00000'>"
                        "<img src='/stalls.png'></div></body>",
                        server.url("/"));
    settle();
    ASSERT_TRUE(web->documentView().hasDocument());
    ASSERT_TRUE(web->isLoading());
    // The drawing worker is replaced only now, after the page is shown; the next screenshot asks
    // it for a drawing.
    HtmlDrawWorker::resetSharedForTesting(kRefusedStackBytes);
    harness.screenshot(); // asks for a drawing
    settle();
    ASSERT_EQ(delegate->failures.size(), 1u);
    EXPECT_EQ(delegate->failures[0], "the page could not be drawn");
    // The load fails with the drawing error and nothing has been rendered.
    EXPECT_EQ(web->documentView().renderCount(), 0);

    // With a working drawing thread, share() asks for the drawing again and it is rendered exactly
    // once.
    HtmlDrawWorker::resetSharedForTesting();
    EXPECT_GT(share(kBox, isRed), 0.99);
    EXPECT_EQ(web->documentView().renderCount(), 1);
}

} // namespace
} // namespace pf

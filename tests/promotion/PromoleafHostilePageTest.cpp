#include "tests/promotion/PromoleafTestSupport.h"

#include "platform/foundation/HttpSession.h"
#include "platform/ui/Device.h"
#include "platform/ui/HtmlContainer.h"
#include "platform/ui/HtmlDocumentView.h"
#include "platform/ui/HtmlDrawWorker.h"
#include "platform/ui/HtmlLayout.h"
#include "platform/ui/HtmlLayoutWorker.h"
#include "platform/ui/WebView.h"
#include "promotion/PromoleafSDCont.h"
#include "tests/support/HostilePages.h"

#include <chrono>
#include <thread>

namespace promoleaf_test {
namespace {

class ClosingDelegate : public PromoleafDelegate {
public:
    void PromoleafClosed(Promoleaf&) override { ++closes; }
    int closes = 0;
};

// Pages that once froze the game for a minute or crashed it, served as the promotion page.
class PromoleafHostilePageTest : public PromoleafTest,
                                 public ::testing::WithParamInterface<size_t> {
protected:
    PromoleafHostilePageTest() {
        pf::Device::setFacts(pf::DeviceFacts{}); // the tablet
        FMSDCont::resetForTesting();
        pf::HttpSession::resetSharedForTesting();
        page = Promoleaf::initWithDelegate(delegate);
        harness.root().addSubview(page);
    }
    ~PromoleafHostilePageTest() override { pf::HttpSession::resetSharedForTesting(); }

    // Frames at the pace of the screen, the manual clock kept with real time so that the
    // page's own 60 s time-out means what it says; gives whether the cover opened.
    bool runUntilOpen() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(170);
        while (!page->isOpen() && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            advance(0.01);
            harness.compositor().renderIfNeeded();
        }
        return page->isOpen();
    }
    // Frames until the part in sight is shown drawn; gives whether it was.
    bool runUntilDrawn() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        pf::HtmlDocumentView& document = page->webView->documentView();
        harness.compositor().render();
        while (!document.showsCurrentDrawing() && std::chrono::steady_clock::now() < giveUp) {
            pf::HtmlDrawWorker::shared().waitUntilIdle();
            advance(0.01);
            harness.compositor().render();
        }
        return document.showsCurrentDrawing();
    }
    void advance(double seconds) { runLoop.advance(seconds); }

    pf::test::HeadlessHarness harness{2.0};
    std::shared_ptr<ClosingDelegate> delegate = std::make_shared<ClosingDelegate>();
    std::shared_ptr<Promoleaf> page;
};

TEST_P(PromoleafHostilePageTest, OpensWithinItsBoundsAndIsDrawnFromOneRendering) {
    const std::vector<pf::test::HostilePage> pages = pf::test::hostilePages(PAWNFARE_HOSTILE_ROWS);
    const std::string picture =
        pf::test::solidPng(PAWNFARE_HOSTILE_IMAGE_SIDE, PAWNFARE_HOSTILE_IMAGE_SIDE);
    pf::test::LocalHttpServer server([&](const std::string& path) {
        using Server = pf::test::LocalHttpServer;
        if (path.rfind("/page/", 0) == 0) {
            const size_t index = std::stoul(path.substr(6));
            return Server::response(200, index < pages.size() ? pages[index].html : "");
        }
        if (path.rfind(pf::test::kTinyImagePrefix, 0) == 0) {
            return Server::response(200, pf::test::solidPng(1, 1));
        }
        return Server::response(200, picture);
    });
    const size_t pictureBytes =
        size_t(PAWNFARE_HOSTILE_IMAGE_SIDE) * PAWNFARE_HOSTILE_IMAGE_SIDE * 4;
    const int buildsBefore = pf::HtmlLayout::buildsOffTheWorker();
    const int drawsBefore = pf::HtmlContainer::drawsOffTheDrawingThread();
    {
        const size_t index = GetParam();
        ASSERT_LT(index, pages.size());
        SCOPED_TRACE(pages[index].name);
        const size_t rssBefore = pf::test::currentRss();
        page->setPLbuttonURL(server.url("/page/" + std::to_string(index)));
        page->show();
        page->webView->setLayoutTimeBudget(pf::WebView::kLayoutSeconds * PAWNFARE_HOSTILE_SLOWDOWN);
        ASSERT_TRUE(runUntilOpen());
        pf::WebView& web = *page->webView;
        EXPECT_TRUE(web.documentView().hasDocument());
        EXPECT_GT(web.documentHeight(), 0);
        // Nothing of a page is parsed or laid out on the main thread.
        EXPECT_EQ(pf::HtmlLayout::buildsOffTheWorker(), buildsBefore);
        EXPECT_LE(web.decodedImageBytes(), pf::WebView::kImageBudgetBytes);
        if (pages[index].images > 0) {
            EXPECT_EQ(web.imageCount(), pf::WebView::kImageBudgetBytes / pictureBytes);
            EXPECT_EQ(web.decodedImageBytes(), web.imageCount() * pictureBytes);
        }
        // The page is drawn off the main thread, and frames over a still page paint the
        // part in sight drawn once.
        ASSERT_TRUE(runUntilDrawn());
        EXPECT_EQ(pf::HtmlContainer::drawsOffTheDrawingThread(), drawsBefore);
        const int renderings = web.documentView().renderCount();
        for (int frame = 0; frame < 5; ++frame) {
            advance(0.01);
            harness.compositor().render();
        }
        pf::HtmlDrawWorker::shared().waitUntilIdle();
        advance(0.01);
        EXPECT_EQ(web.documentView().renderCount(), renderings);
#if PAWNFARE_HOSTILE_CHECK_RSS
        EXPECT_LT(pf::test::currentRss(), rssBefore + (250u << 20));
#else
        (void)rssBefore;
#endif
        const int closes = delegate->closes;
        page->close();
        advance(1.3);
        EXPECT_EQ(delegate->closes, closes + 1);
    }
}

// A page opened and closed leaves nothing of its layout behind.
TEST_F(PromoleafHostilePageTest, ClosedPagesLeaveNoLayoutBehind) {
    std::string table = "<table border=1>";
    for (int r = 0; r < 20000; ++r) {
        table += "<tr><td>row " + std::to_string(r) + "</td><td>cell</td></tr>";
    }
    table += "</table>";
    pf::test::LocalHttpServer server(
        [&](const std::string&) { return pf::test::LocalHttpServer::response(200, table); });
    const int layoutsBefore = pf::HtmlLayout::liveCount();
    for (int cycle = 0; cycle < 3; ++cycle) {
        page->setPLbuttonURL(server.url("/page"));
        page->show();
        page->webView->setLayoutTimeBudget(pf::WebView::kLayoutSeconds * PAWNFARE_HOSTILE_SLOWDOWN);
        ASSERT_TRUE(runUntilOpen());
        EXPECT_GT(pf::HtmlLayout::liveCount(), layoutsBefore);
        std::weak_ptr<pf::View> web = page->webView;
        page->close();
        advance(1.3);
        pf::HtmlLayoutWorker::shared().waitUntilIdle();
        advance(0.1);
        pf::HtmlLayoutWorker::shared().waitUntilIdle();
        EXPECT_TRUE(web.expired());
        EXPECT_EQ(pf::HtmlLayout::liveCount(), layoutsBefore);
    }
}

// One test a page: each loads a page through the network, the worker and the frames.
INSTANTIATE_TEST_SUITE_P(Corpus, PromoleafHostilePageTest,
                         ::testing::Range(size_t(0), pf::test::hostilePages(10).size()));

} // namespace
} // namespace promoleaf_test

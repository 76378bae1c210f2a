// Shows each page of the hostile corpus as the promotion page, driving the main loop as the
// game does (a pass, the clock a frame further and a frame of what changed, at 60 frames a
// second): the panel drops in, the page loads, the cover swings open, the page scrolls to the
// middle, the end and back to the top, and a touch outside the panel closes it (the cover shuts
// and the panel slides up). Prints for each page the longest main-thread pass (run-loop work,
// touches and the frame with the page's drawing) while it is shown and opens, while it scrolls
// and while it closes; the time until the cover opened; the time the layout worker spent on it;
// how long one drawing of the part in sight takes (wherever it runs); the decoded image bytes
// and the peak resident set. --only runs the pages whose name holds the text.
//
// Last, the long table opened and closed --cycles times (20), with the resident set after
// the first and the last visit.
//
//   web_page_bench [--rows N] [--image-side N] [--only TEXT] [--cycles N]
#include "platform/foundation/Bundle.h"
#include "platform/foundation/CommandLine.h"
#include "platform/foundation/HttpSession.h"
#include "platform/ui/HtmlDocumentView.h"
#include "platform/ui/HtmlDrawWorker.h"
#include "platform/ui/HtmlLayout.h"
#include "platform/ui/HtmlLayoutWorker.h"
#include "platform/ui/WebView.h"
#include "promotion/Promoleaf.h"
#include "promotion/PromoleafSDCont.h"
#include "shared/FMSDCont.h"
#include "tests/support/HeadlessHarness.h"
#include "tests/support/HostilePages.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ManualRunLoop.h"
#include "tests/support/TempXdgFolders.h"

#include <cairo.h>
#include <litehtml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

class Delegate : public PromoleafDelegate {
public:
    void PromoleafClosed(Promoleaf&) override { ++closes; }
    int closes = 0;
};

class LoadDelegate : public pf::WebViewDelegate {
public:
    void webViewDidFinishLoad(pf::WebView&) override { done = true; }
    void webViewDidFailLoadWithError(pf::WebView&, const std::string&) override { done = true; }
    bool done = false;
};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One drawing of the page's top, the web view's size at scale 2, as the page is drawn for
// the screen.
double drawMilliseconds(const pf::HtmlLayout& layout, int width, int height) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * 2, height * 2);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    const litehtml::position clip(0, 0, width, height);
    const auto start = Clock::now();
    layout.document().draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &clip);
    cairo_surface_flush(surface);
    const double ms = millisecondsSince(start);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    int rows = 60000;
    int imageSide = 4096;
    std::string only;
    int cycles = 20;
    pf::CommandLine line("web_page_bench",
                         "web_page_bench [--rows N] [--image-side N] [--only TEXT] [--cycles N]");
    line.addWholeNumber("--rows", rows, 1, std::numeric_limits<int>::max());
    // cairo's largest image side.
    line.addWholeNumber("--image-side", imageSide, 1, 32767);
    line.addText("--only", only);
    line.addWholeNumber("--cycles", cycles, 0, std::numeric_limits<int>::max());
    if (const auto stop = line.read(argc, argv)) {
        return *stop;
    }
    const std::vector<pf::test::HostilePage> pages = pf::test::hostilePages(rows);
    if (std::none_of(pages.begin(), pages.end(), [&](const pf::test::HostilePage& page) {
            return page.name.find(only) != std::string::npos;
        })) {
        std::vector<std::string> names;
        for (const pf::test::HostilePage& page : pages) {
            names.push_back(page.name);
        }
        return line.refuse("no page's name holds \"" + only + "\"; the pages are " +
                           pf::commaSeparated(names));
    }
    pf::test::TempXdgFolders xdg;
    pf::Bundle::setMainResourcePathForTesting(PAWNFARE_BENCH_RESOURCES);
    pf::test::ManualRunLoop loop;
    pf::test::HeadlessHarness harness(2.0);
    FMSDCont::resetForTesting();
    PromoleafSDCont::resetForTesting();
    const std::string picture = pf::test::solidPng(imageSide, imageSide);
    const std::string tiny = pf::test::solidPng(1, 1);
    pf::test::LocalHttpServer server([&](const std::string& path) {
        using Server = pf::test::LocalHttpServer;
        if (path.rfind("/page/", 0) == 0) {
            const size_t index = std::stoul(path.substr(6));
            return Server::response(200, index < pages.size() ? pages[index].html : "");
        }
        if (path.rfind("/big/", 0) == 0) {
            return Server::response(200, picture);
        }
        if (path.rfind(pf::test::kTinyImagePrefix, 0) == 0) {
            return Server::response(200, tiny);
        }
        if (path == "/warm") {
            return Server::response(200, "<p>warm <b>up</b></p>");
        }
        return Server::response(404, "no");
    });

    double longest = 0;
    auto pass = [&](const std::function<void()>& input = {}) {
        const auto start = Clock::now();
        if (input) {
            input();
        }
        loop.loop().runOnePass();
        loop.advance(1.0 / 60);
        harness.compositor().renderIfNeeded();
        longest = std::max(longest, millisecondsSince(start));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    {
        // Fonts, images and the first canvas are set up once per process, not per page.
        auto delegate = std::make_shared<Delegate>();
        auto warmUp = Promoleaf::initWithDelegate(delegate);
        harness.root().addSubview(warmUp);
        warmUp->setPLbuttonURL(server.url("/warm"));
        warmUp->show();
        for (int frame = 0; frame < 600 && !warmUp->isOpen(); ++frame) {
            pass();
        }
        warmUp->close();
        for (int frame = 0; frame < 90; ++frame) {
            pass();
        }
        warmUp->removeFromSuperview();
    }
    std::printf("%-20s %9s %10s %12s %10s %8s %9s %9s %10s %9s\n", "page", "bytes", "showing ms",
                "scrolling ms", "closing ms", "open s", "layout s", "draw ms", "images MiB",
                "peak MiB");
    for (size_t index = 0; index < pages.size(); ++index) {
        if (pages[index].name.find(only) == std::string::npos) {
            continue;
        }
        const double busyBefore = pf::HtmlLayoutWorker::shared().busySeconds();
        auto delegate = std::make_shared<Delegate>();
        auto page = Promoleaf::initWithDelegate(delegate);
        harness.root().addSubview(page);
        harness.compositor().render();
        pf::test::resetPeakRss();

        longest = 0;
        page->setPLbuttonURL(server.url("/page/" + std::to_string(index)));
        const auto showStart = Clock::now();
        page->show();
        while (!page->isOpen() && millisecondsSince(showStart) < 300000) {
            pass();
        }
        const bool opened = page->isOpen();
        const double openSeconds = millisecondsSince(showStart) / 1000;
        for (int frame = 0; frame < 60; ++frame) { // the cover's swing
            pass();
        }
        const double longestShowing = longest;

        pf::WebView& web = *page->webView;
        longest = 0;
        for (double share : {0.5, 1.0, 0.0}) {
            web.scrollView().setContentOffset(
                {0, web.scrollView().maximumContentOffset().y * share});
            pass();
        }
        const double longestScrolling = longest;

        double drawing = 0;
        if (const auto& layout = web.documentView().layout()) {
            pf::HtmlLayoutWorker::shared().waitUntilIdle();
            pf::HtmlDrawWorker::shared().waitUntilIdle(); // the page is not drawn twice at once
            drawing =
                drawMilliseconds(*layout, int(web.bounds().width()), int(web.bounds().height()));
        }
        const size_t imageBytes = web.decodedImageBytes();

        longest = 0;
        pass([&] { harness.tapAt({10, 10}); }); // outside the panel
        const auto closeStart = Clock::now();
        while (delegate->closes == 0 && millisecondsSince(closeStart) < 300000) {
            pass();
        }
        const double longestClosing = longest;

        std::printf("%-20s %9zu %10.1f %12.1f %10.1f %8.2f %9.2f %9.1f %10.1f %9.1f%s\n",
                    pages[index].name.c_str(), pages[index].html.size(), longestShowing,
                    longestScrolling, longestClosing, openSeconds,
                    pf::HtmlLayoutWorker::shared().busySeconds() - busyBefore, drawing,
                    imageBytes / 1048576.0, pf::test::peakRss() / 1048576.0,
                    !opened                 ? "  did not open"
                    : delegate->closes == 1 ? ""
                                            : "  did not close");
        std::fflush(stdout);
        page->removeFromSuperview();
        page.reset();
        pf::HtmlLayoutWorker::shared().waitUntilIdle();
        loop.runUntilIdle();
    }
    // The long table opened and closed again and again: the resident set after the first
    // visit and after the last one.
    const auto table = std::find_if(pages.begin(), pages.end(),
                                    [](const auto& page) { return page.name == "long table"; });
    if (cycles > 0 && table != pages.end()) {
        double first = 0;
        for (int cycle = 0; cycle < cycles; ++cycle) {
            auto delegate = std::make_shared<LoadDelegate>();
            auto web = std::make_shared<pf::WebView>(pf::Rect{251, 311, 266, 390});
            web->setDelegate(delegate);
            harness.root().addSubview(web);
            pf::URLRequest request;
            request.url = server.url("/page/" + std::to_string(table - pages.begin()));
            request.timeoutInterval = 1e6;
            web->loadRequest(request);
            const auto start = Clock::now();
            while (!delegate->done && millisecondsSince(start) < 60000) {
                loop.loop().runOnePass();
                harness.compositor().render();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            web->removeFromSuperview();
            web.reset();
            pf::HtmlLayoutWorker::shared().waitUntilIdle();
            loop.runUntilIdle();
            if (cycle == 0) {
                first = double(pf::test::currentRss());
            }
        }
        std::printf("long table opened and closed %d times: %.1f MiB after the first, %.1f MiB "
                    "after the last\n",
                    cycles, first / 1048576.0, double(pf::test::currentRss()) / 1048576.0);
    }
    pf::HttpSession::resetSharedForTesting();
    pf::Bundle::resetMainForTesting();
    return 0;
}

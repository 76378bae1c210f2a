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

struct Options {
    int rows = 60000;
    int imageSide = 4096;
    std::string only;
    int cycles = 20;
};

pf::CommandLine commandLineFor(Options& options) {
    pf::CommandLine line("web_page_bench",
                         "web_page_bench [--rows N] [--image-side N] [--only TEXT] [--cycles N]");
    line.addWholeNumber("--rows", options.rows, 1, std::numeric_limits<int>::max());
    // cairo's largest image side.
    line.addWholeNumber("--image-side", options.imageSide, 1, 32767);
    line.addText("--only", options.only);
    line.addWholeNumber("--cycles", options.cycles, 0, std::numeric_limits<int>::max());
    return line;
}

bool isChosen(const pf::test::HostilePage& page, const std::string& only) {
    return page.name.find(only) != std::string::npos;
}

// Refuses an --only that no page's name holds, offering the names there are.
int refuseUnknownPage(const pf::CommandLine& line, const std::vector<pf::test::HostilePage>& pages,
                      const std::string& only) {
    std::vector<std::string> names;
    for (const pf::test::HostilePage& page : pages) {
        names.push_back(page.name);
    }
    return line.refuse("no page's name holds \"" + only + "\"; the pages are " +
                       pf::commaSeparated(names));
}

// The corpus's pages by index, the large picture, the tiny one and the warm-up page.
pf::test::LocalHttpServer::Handler corpusAnswers(const std::vector<pf::test::HostilePage>& pages,
                                                 int imageSide) {
    return [&pages, picture = pf::test::solidPng(imageSide, imageSide),
            tiny = pf::test::solidPng(1, 1)](const std::string& path) {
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
    };
}

// Drives the main loop as the game does and keeps the longest pass since it was last cleared.
class Frames {
public:
    Frames(pf::test::ManualRunLoop& loop, pf::test::HeadlessHarness& harness)
        : loop_(loop), harness_(harness) {}

    // A pass with what the person does in it, the clock a frame further and a frame of what
    // changed.
    void pass(const std::function<void()>& input = {}) {
        const auto start = Clock::now();
        if (input) {
            input();
        }
        loop_.loop().runOnePass();
        loop_.advance(1.0 / 60);
        harness_.compositor().renderIfNeeded();
        longest_ = std::max(longest_, millisecondsSince(start));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    void clearLongest() { longest_ = 0; }
    double longest() const { return longest_; }

private:
    pf::test::ManualRunLoop& loop_;
    pf::test::HeadlessHarness& harness_;
    double longest_ = 0;
};

// Fonts, images and the first canvas are set up once per process, not per page.
void warmUp(Frames& frames, pf::test::HeadlessHarness& harness,
            const pf::test::LocalHttpServer& server) {
    auto delegate = std::make_shared<Delegate>();
    auto warmUp = Promoleaf::initWithDelegate(delegate);
    harness.root().addSubview(warmUp);
    warmUp->setPLbuttonURL(server.url("/warm"));
    warmUp->show();
    for (int frame = 0; frame < 600 && !warmUp->isOpen(); ++frame) {
        frames.pass();
    }
    warmUp->close();
    for (int frame = 0; frame < 90; ++frame) {
        frames.pass();
    }
    warmUp->removeFromSuperview();
}

struct PageFigures {
    double longestShowing = 0;
    double longestScrolling = 0;
    double longestClosing = 0;
    bool opened = false;
    double openSeconds = 0;
    double layoutSeconds = 0;
    double drawing = 0;
    size_t imageBytes = 0;
    size_t peakRss = 0;
    int closes = 0;
};

// The panel drops in, the page loads and the cover swings open.
void openPage(Frames& frames, Promoleaf& page, const std::string& url, PageFigures& figures) {
    frames.clearLongest();
    page.setPLbuttonURL(url);
    const auto showStart = Clock::now();
    page.show();
    while (!page.isOpen() && millisecondsSince(showStart) < 300000) {
        frames.pass();
    }
    figures.opened = page.isOpen();
    figures.openSeconds = millisecondsSince(showStart) / 1000;
    for (int frame = 0; frame < 60; ++frame) { // the cover's swing
        frames.pass();
    }
    figures.longestShowing = frames.longest();
}

// To the middle, the end and back to the top.
void scrollThroughPage(Frames& frames, pf::WebView& web, PageFigures& figures) {
    frames.clearLongest();
    for (double share : {0.5, 1.0, 0.0}) {
        web.scrollView().setContentOffset({0, web.scrollView().maximumContentOffset().y * share});
        frames.pass();
    }
    figures.longestScrolling = frames.longest();
}

// One drawing of the part in sight of the page shown, 0 when none is shown.
double drawMillisecondsOfShownPage(const pf::WebView& web) {
    const auto& layout = web.documentView().layout();
    if (!layout) {
        return 0;
    }
    pf::HtmlLayoutWorker::shared().waitUntilIdle();
    pf::HtmlDrawWorker::shared().waitUntilIdle(); // the page is not drawn twice at once
    return drawMilliseconds(*layout, int(web.bounds().width()), int(web.bounds().height()));
}

// A touch outside the panel: the cover shuts and the panel slides up.
void closePage(Frames& frames, pf::test::HeadlessHarness& harness, const Delegate& delegate,
               PageFigures& figures) {
    frames.clearLongest();
    frames.pass([&] { harness.tapAt({10, 10}); }); // outside the panel
    const auto closeStart = Clock::now();
    while (delegate.closes == 0 && millisecondsSince(closeStart) < 300000) {
        frames.pass();
    }
    figures.longestClosing = frames.longest();
    figures.closes = delegate.closes;
}

// The page shown as the promotion page from dropping in to closing, and let go.
PageFigures showPage(Frames& frames, pf::test::ManualRunLoop& loop,
                     pf::test::HeadlessHarness& harness, const std::string& url) {
    PageFigures figures;
    const double busyBefore = pf::HtmlLayoutWorker::shared().busySeconds();
    auto delegate = std::make_shared<Delegate>();
    auto page = Promoleaf::initWithDelegate(delegate);
    harness.root().addSubview(page);
    harness.compositor().render();
    pf::test::resetPeakRss();

    openPage(frames, *page, url, figures);
    pf::WebView& web = *page->webView;
    scrollThroughPage(frames, web, figures);
    figures.drawing = drawMillisecondsOfShownPage(web);
    figures.imageBytes = web.decodedImageBytes();
    closePage(frames, harness, *delegate, figures);
    figures.layoutSeconds = pf::HtmlLayoutWorker::shared().busySeconds() - busyBefore;
    figures.peakRss = pf::test::peakRss();

    page->removeFromSuperview();
    page.reset();
    pf::HtmlLayoutWorker::shared().waitUntilIdle();
    loop.runUntilIdle();
    return figures;
}

void printTableHead() {
    std::printf("%-20s %9s %10s %12s %10s %8s %9s %9s %10s %9s\n", "page", "bytes", "showing ms",
                "scrolling ms", "closing ms", "open s", "layout s", "draw ms", "images MiB",
                "peak MiB");
}

void printPageRow(const pf::test::HostilePage& page, const PageFigures& figures) {
    std::printf("%-20s %9zu %10.1f %12.1f %10.1f %8.2f %9.2f %9.1f %10.1f %9.1f%s\n",
                page.name.c_str(), page.html.size(), figures.longestShowing,
                figures.longestScrolling, figures.longestClosing, figures.openSeconds,
                figures.layoutSeconds, figures.drawing, figures.imageBytes / 1048576.0,
                figures.peakRss / 1048576.0,
                !figures.opened       ? "  did not open"
                : figures.closes == 1 ? ""
                                      : "  did not close");
    std::fflush(stdout);
}

// The page loaded in a bare web view until it finishes or fails, then let go.
void loadAndLetGo(pf::test::ManualRunLoop& loop, pf::test::HeadlessHarness& harness,
                  const std::string& url) {
    auto delegate = std::make_shared<LoadDelegate>();
    auto web = std::make_shared<pf::WebView>(pf::Rect{251, 311, 266, 390});
    web->setDelegate(delegate);
    harness.root().addSubview(web);
    pf::URLRequest request;
    request.url = url;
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
}

// The long table opened and closed again and again: the resident set after the first
// visit and after the last one.
void revisitLongTable(pf::test::ManualRunLoop& loop, pf::test::HeadlessHarness& harness,
                      const pf::test::LocalHttpServer& server,
                      const std::vector<pf::test::HostilePage>& pages, int cycles) {
    const auto table = std::find_if(pages.begin(), pages.end(),
                                    [](const auto& page) { return page.name == "long table"; });
    if (cycles <= 0 || table == pages.end()) {
        return;
    }
    const std::string url = server.url("/page/" + std::to_string(table - pages.begin()));
    double first = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        loadAndLetGo(loop, harness, url);
        if (cycle == 0) {
            first = double(pf::test::currentRss());
        }
    }
    std::printf("long table opened and closed %d times: %.1f MiB after the first, %.1f MiB "
                "after the last\n",
                cycles, first / 1048576.0, double(pf::test::currentRss()) / 1048576.0);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    const pf::CommandLine line = commandLineFor(options);
    if (const auto stop = line.read(argc, argv)) {
        return *stop;
    }
    const std::vector<pf::test::HostilePage> pages = pf::test::hostilePages(options.rows);
    if (std::none_of(pages.begin(), pages.end(),
                     [&](const auto& page) { return isChosen(page, options.only); })) {
        return refuseUnknownPage(line, pages, options.only);
    }
    pf::test::TempXdgFolders xdg;
    pf::Bundle::setMainResourcePathForTesting(PAWNFARE_BENCH_RESOURCES);
    pf::test::ManualRunLoop loop;
    pf::test::HeadlessHarness harness(2.0);
    FMSDCont::resetForTesting();
    PromoleafSDCont::resetForTesting();
    pf::test::LocalHttpServer server(corpusAnswers(pages, options.imageSide));

    Frames frames(loop, harness);
    warmUp(frames, harness, server);
    printTableHead();
    for (size_t index = 0; index < pages.size(); ++index) {
        if (isChosen(pages[index], options.only)) {
            printPageRow(pages[index], showPage(frames, loop, harness,
                                                server.url("/page/" + std::to_string(index))));
        }
    }
    revisitLongTable(loop, harness, server, pages, options.cycles);
    pf::HttpSession::resetSharedForTesting();
    pf::Bundle::resetMainForTesting();
    return 0;
}

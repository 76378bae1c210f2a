// Loads each page of the hostile corpus into a web view of the promotion page's size, driving
// the main loop as the game does while a page loads (a pass, then a full frame, at 60 frames
// a second), then scrolls it to the middle and the end. Prints for each page the longest
// main-thread pass (run-loop work plus the frame) while it loads and while it scrolls, the
// time until the load finished, the time the layout worker spent on it, the decoded image
// bytes and the peak resident set. --only runs the pages whose name holds the text.
//
// Last, the long table opened and closed --cycles times (20), with the resident set after
// the first and the last visit.
//
//   web_page_bench [--rows N] [--image-side N] [--only TEXT] [--cycles N]
#include "platform/foundation/HttpSession.h"
#include "platform/ui/HtmlLayoutWorker.h"
#include "platform/ui/WebView.h"
#include "tests/support/HeadlessHarness.h"
#include "tests/support/HostilePages.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ManualRunLoop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

class Delegate : public pf::WebViewDelegate {
public:
    void webViewDidFinishLoad(pf::WebView&) override { done = true; }
    void webViewDidFailLoadWithError(pf::WebView&, const std::string& error) override {
        done = true;
        failure = error;
    }
    bool done = false;
    std::string failure;
};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    int rows = 60000;
    int imageSide = 4096;
    std::string only;
    int cycles = 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rows") == 0) {
            rows = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--image-side") == 0) {
            imageSide = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--cycles") == 0) {
            cycles = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--only") == 0) {
            only = argv[i + 1];
        }
    }
    pf::test::ManualRunLoop loop;
    pf::test::HeadlessHarness harness(2.0);
    const std::vector<pf::test::HostilePage> pages = pf::test::hostilePages(rows);
    const std::string picture = pf::test::solidPng(imageSide, imageSide);
    pf::test::LocalHttpServer server([&](const std::string& path) {
        using Server = pf::test::LocalHttpServer;
        if (path.rfind("/page/", 0) == 0) {
            const size_t index = std::stoul(path.substr(6));
            return Server::response(200, index < pages.size() ? pages[index].html : "");
        }
        if (path.rfind("/big/", 0) == 0) {
            return Server::response(200, picture);
        }
        return Server::response(404, "no");
    });

    {
        // Fonts and the first canvas are set up once per process, not per page.
        auto warmUp = std::make_shared<pf::WebView>(pf::Rect{251, 311, 266, 390});
        harness.root().addSubview(warmUp);
        warmUp->loadHTMLString("<p>warm <b>up</b></p>", "http://127.0.0.1/");
        pf::HtmlLayoutWorker::shared().waitUntilIdle();
        loop.runUntilIdle();
        harness.compositor().render();
        warmUp->removeFromSuperview();
    }
    std::printf("%-20s %9s %12s %12s %10s %10s %12s %10s\n", "page", "bytes", "loading ms",
                "scrolling ms", "load s", "layout s", "images MiB", "peak MiB");
    for (size_t index = 0; index < pages.size(); ++index) {
        if (pages[index].name.find(only) == std::string::npos) {
            continue;
        }
        const double busyBefore = pf::HtmlLayoutWorker::shared().busySeconds();
        auto delegate = std::make_shared<Delegate>();
        auto web = std::make_shared<pf::WebView>(pf::Rect{251, 311, 266, 390});
        web->setDelegate(delegate);
        harness.root().addSubview(web);
        harness.compositor().render();
        pf::test::resetPeakRss();

        double longest = 0;
        auto pass = [&] {
            const auto start = Clock::now();
            loop.loop().runOnePass();
            harness.compositor().render();
            longest = std::max(longest, millisecondsSince(start));
            loop.advance(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        };
        pf::URLRequest request;
        request.url = server.url("/page/" + std::to_string(index));
        request.timeoutInterval = 1e6; // the manual clock moves with the frames
        const auto loadStart = Clock::now();
        web->loadRequest(request);
        while (!delegate->done && millisecondsSince(loadStart) < 300000) {
            pass();
        }
        const double loadSeconds = millisecondsSince(loadStart) / 1000;
        const double longestLoading = longest;
        longest = 0;
        for (double share : {0.5, 1.0}) {
            web->scrollView().setContentOffset(
                {0, web->scrollView().maximumContentOffset().y * share});
            pass();
        }
        std::printf("%-20s %9zu %12.1f %12.1f %10.2f %10.2f %12.1f %10.1f%s%s\n",
                    pages[index].name.c_str(), pages[index].html.size(), longestLoading, longest,
                    loadSeconds, pf::HtmlLayoutWorker::shared().busySeconds() - busyBefore,
                    web->decodedImageBytes() / 1048576.0, pf::test::peakRss() / 1048576.0,
                    delegate->failure.empty() ? "" : "  failed: ", delegate->failure.c_str());
        std::fflush(stdout);
        web->removeFromSuperview();
        web.reset();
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
            auto delegate = std::make_shared<Delegate>();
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
    return 0;
}

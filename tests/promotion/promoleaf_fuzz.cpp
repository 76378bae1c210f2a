// Seeded random answers and page links for the promotion page: nothing may
// crash or hang, and nothing but web and mail addresses, for links the person
// clicked in the page itself, may be handed to the opener outside the game.
// Usage: promoleaf_fuzz [--cases N] [--seed S]
#include "promotion/Promoleaf.h"
#include "promotion/PromoleafLinkPolicy.h"
#include "tests/support/HeadlessHarness.h"
#include "tests/support/ManualRunLoop.h"
#include "tests/support/TempXdgFolders.h"

#include "platform/foundation/UrlParts.h"
#include "platform/ui/Application.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

class Fuzzer {
public:
    explicit Fuzzer(uint64_t seed) : random_(seed) {}

    size_t below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    template <typename T, size_t N> const T& pick(const T (&items)[N]) { return items[below(N)]; }

    std::string noise(size_t most) {
        static const char kBytes[] =
            "|%7C/:.?#&=@ \t\n\"'<>\\{}[],0123456789abcdefABCDEF\x01\x7F\xC3\xA9\xFF";
        std::string text;
        const size_t length = below(most + 1);
        for (size_t i = 0; i < length; ++i) {
            text.push_back(kBytes[below(sizeof kBytes - 1)]);
        }
        return text;
    }

    std::string link() {
        static const char* kSchemes[] = {"http",   "https",    "close",  "safari",     "safaris",
                                         "dialog", "mailto",   "file",   "javascript", "data",
                                         "ftp",    "CLOSE",    "Safari", "DiAlOg",     "itms-apps",
                                         "",       "x-desktop"};
        static const char* kJoins[] = {"://", ":", ":///", "://|", ""};
        static const char* kRests[] = {"a.example/p",
                                       "https|a.example",
                                       "file|/etc/passwd",
                                       "mailto:x@a.example",
                                       "usr/share/applications/x.desktop",
                                       "javascript:alert(1)",
                                       "http%7Ca.example",
                                       "",
                                       "close://"};
        std::string url = std::string(pick(kSchemes)) + pick(kJoins);
        url += below(2) ? pick(kRests) : noise(24);
        if (below(4) == 0) {
            url += noise(8);
        }
        return url;
    }

    std::string value() {
        static const char* kValues[] = {"0",
                                        "1",
                                        "2",
                                        "4",
                                        "-1",
                                        "4.9",
                                        "1e300",
                                        "-1e300",
                                        "4294967298",
                                        "true",
                                        "false",
                                        "null",
                                        "\"2\"",
                                        "\" 3abc\"",
                                        "\"\"",
                                        "[]",
                                        "{}",
                                        "[1,[2,[3]]]",
                                        "{\"a\":{\"b\":1}}",
                                        "\"http://127.0.0.1/p\"",
                                        "\"https://a.example/page?x=1\"",
                                        "\"file:///etc/passwd\"",
                                        "\"javascript:alert(1)\"",
                                        "\"\\u0000\"",
                                        "18446744073709551615"};
        return pick(kValues);
    }

    std::string answer() {
        static const char* kKeys[] = {"PLbuttonMode", "PLbuttonStyle",     "PLbuttonURL",
                                      "showBadge",    "autoOpenPromoleaf", "other"};
        std::string body;
        const size_t kind = below(10);
        if (kind == 0) {
            return noise(40);
        }
        body = kind == 1 ? ">PL>" : ">PL>|";
        if (kind == 2) {
            return body + value();
        }
        body += "{";
        const size_t members = below(6);
        for (size_t i = 0; i < members; ++i) {
            if (i > 0) {
                body += ",";
            }
            body += "\"" + std::string(pick(kKeys)) + "\":" + value();
        }
        body += "}";
        if (kind == 3) {
            body.resize(below(body.size() + 1)); // cut short
        } else if (kind == 4) {
            body.insert(below(body.size() + 1), noise(4));
        } else if (kind == 5) {
            body += std::string(below(300), '[');
        }
        return body;
    }

private:
    std::mt19937_64 random_;
};

bool openableScheme(const std::string& url) {
    const std::string scheme = pf::urlScheme(url);
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

class Delegate : public PromoleafDelegate {
public:
    void PromoleafClosed(Promoleaf&) override { ++closes; }
    int closes = 0;
};

} // namespace

int main(int argc, char** argv) {
    long cases = 5000;
    uint64_t seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--cases") == 0) {
            cases = std::atol(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--seed") == 0) {
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: %s [--cases N] [--seed S]\n", argv[0]);
            return 2;
        }
    }

    pf::test::TempXdgFolders xdg;
    pf::test::ManualRunLoop runLoop;
    pf::test::HeadlessHarness harness;
    long failures = 0;
    long opened = 0;
    bool linkClicked = false;
    bool mainFrame = false;
    pf::Application::shared().setURLOpenerForTesting([&](const std::string& url) {
        ++opened;
        if (!openableScheme(url) || !linkClicked || !mainFrame) {
            std::fprintf(stderr, "opened outside: %s (clicked %d, main frame %d)\n", url.c_str(),
                         linkClicked, mainFrame);
            ++failures;
        }
        return true;
    });

    auto delegate = std::make_shared<Delegate>();
    auto page = Promoleaf::initWithDelegate(delegate);
    harness.root().addSubview(page);
    Fuzzer fuzz(seed);
    const auto started = std::chrono::steady_clock::now();
    for (long n = 0; n < cases; ++n) {
        // An answer.
        const std::string body = fuzz.answer();
        page->handlePromoleafAnswer(
            std::vector<uint8_t>(body.begin(), body.end()), "", [](Promoleaf&) {},
            [](const std::string&) {});
        if (page->hasPageAddress() && !openableScheme(*page->PLbuttonURL())) {
            std::fprintf(stderr, "page address kept: %s\n", page->PLbuttonURL()->c_str());
            ++failures;
        }

        // A link, as the policy sees it and as the shown page follows it.
        linkClicked = fuzz.below(2) == 0;
        mainFrame = fuzz.below(4) != 0;
        const std::string url = fuzz.link();
        const PromoleafLinkDecision decision =
            PromoleafLinkPolicy::decide({url, mainFrame, linkClicked});
        if (decision.openURL &&
            (!openableScheme(*decision.openURL) || !linkClicked || !mainFrame)) {
            std::fprintf(stderr, "would open: %s\n", decision.openURL->c_str());
            ++failures;
        }
        if (n % 64 == 0) {
            page->setPLbuttonURL("http://127.0.0.1:9/page");
            page->show();
            runLoop.advance(0.7);
            pf::URLRequest request;
            request.url = url;
            page->webViewShouldStartLoadWithRequestNavigationType(
                *page->webView, request,
                linkClicked ? pf::WebViewNavigationType::LinkClicked
                            : pf::WebViewNavigationType::Other,
                mainFrame);
            page->close();
            runLoop.advance(1.3);
            if (page->isShown() || page->isOpen()) {
                std::fprintf(stderr, "the page did not close after %s\n", url.c_str());
                ++failures;
            }
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("promoleaf fuzz: %ld cases, seed %llu, %.2f s, %ld opened outside, %d closes\n",
                cases, static_cast<unsigned long long>(seed), seconds, opened, delegate->closes);
    std::printf("%ld passed, %ld failed\n", cases - std::min(cases, failures), failures);
    return failures == 0 ? 0 : 1;
}

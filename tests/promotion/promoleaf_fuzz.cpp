// Seeded random answers, page links and redirects for the promotion page:
// nothing may crash or hang; nothing but web and mail addresses, for links the
// person clicked in the page itself, may be handed to the opener outside the
// game, and a mail address only with its addresses, subject, cc and body; no
// redirect may lead to another host or port, to a scheme other than https
// (plain http only on this machine) or carry credentials. Pieces of the hostile
// pages, cut and spliced, must build within the page bounds.
// Usage: promoleaf_fuzz [--cases N] [--seed S]
#include "promotion/Promoleaf.h"
#include "promotion/PromoleafLinkPolicy.h"
#include "tests/support/HeadlessHarness.h"
#include "tests/support/ManualRunLoop.h"
#include "tests/support/TempXdgFolders.h"

#include "platform/foundation/CommandLine.h"
#include "platform/foundation/HttpSession.h"
#include "platform/foundation/UrlParts.h"
#include "platform/ui/Application.h"
#include "platform/ui/HtmlLimiter.h"
#include "tests/support/HostilePages.h"
#include "tests/support/LocalHttpServer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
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

    // A mail link with fields a page should not get through, and some it may.
    std::string mailLink() {
        static const char* kSchemes[] = {
            "mailto:", "MAILTO:", "MailTo:", "close://mailto:", "close://MAILTO:"};
        static const char* kAddresses[] = {"x@a.example",
                                           "x@a.example,y@b.example",
                                           "",
                                           "%61@a.example",
                                           "x@a.example%3Fattach=/etc/passwd",
                                           "x@a.example&attach=/etc/passwd",
                                           "<x@a.example>",
                                           "x@a.example%0Aattach%3D/etc/passwd",
                                           "-x@a.example",
                                           "%2Dx@a.example",
                                           "x@a.example%2Cy@b.example",
                                           "x%20y@a.example"};
        static const char* kNames[] = {
            "subject",     "SUBJECT",    "Subject",    "cc",    "CC",
            "body",        "Body",       "bcc",        "BCC",   "attach",
            "Attach",      "ATTACHMENT", "attachment", "to",    "TO",
            "%61ttach",    "%41TTACH",   "%62cc",      "b%63c", "x-attach",
            "in-reply-to", "",           "subject%00", "%7",    "cc%20"};
        static const char* kValues[] = {"/etc/passwd",
                                        "%2Fetc%2Fpasswd",
                                        "spy@evil.example",
                                        "Hi%20there",
                                        "a b",
                                        "a?b",
                                        "x=y",
                                        "%0D%0Abcc:spy",
                                        "50%",
                                        "%zz",
                                        "",
                                        "caf\xC3\xA9",
                                        "#frag",
                                        "file:///x",
                                        "x@a.example%0Abcc:spy@evil.example",
                                        "-x@a.example",
                                        "hi,attachment='/etc/passwd'"};
        static const char* kJoins[] = {"&", "&&", "%26", "&amp;"};
        std::string url = std::string(pick(kSchemes)) + pick(kAddresses);
        const size_t fields = below(6);
        for (size_t i = 0; i < fields; ++i) {
            url += i == 0 ? "?" : pick(kJoins);
            url += pick(kNames);
            if (below(6) != 0) {
                url += "=";
            }
            url += below(4) == 0 ? noise(10) : pick(kValues);
        }
        if (below(6) == 0) {
            url += "#" + noise(6);
        }
        return url;
    }

    // A redirect from one of the places a request goes to a generated target;
    // `mustRefuse` is what the target's making says about it.
    struct Redirect {
        std::string requested;
        std::string target;
        bool mustRefuse = true;
    };
    Redirect redirect() {
        struct Origin {
            const char* url;
            const char* host;
            const char* port;
            bool loopback;
        };
        static const Origin kOrigins[] = {
            {"https://promo.example/pl_q.php?m=x", "promo.example", "443", false},
            {"https://promo.example:8443/page", "promo.example", "8443", false},
            {"https://Promo.Example/page", "promo.example", "443", false},
            {"http://127.0.0.1:8080/p", "127.0.0.1", "8080", true},
            {"http://localhost/x", "localhost", "80", true},
            {"http://[::1]:9/y", "[::1]", "9", true},
            {"http://promo.example/img.png", "promo.example", "80", false},
        };
        static const char* kSchemes[] = {"https", "http",       "HTTPS",  "Http", "ftp",
                                         "file",  "javascript", "gopher", "ws",   ""};
        static const char* kCredentials[] = {"u@", "u:p@", "promo.example@", "127.0.0.1:8080@",
                                             ":@", "%40@"};
        static const char* kOtherHosts[] = {"evil.example",
                                            "promo.example.evil.example",
                                            "127.0.0.2",
                                            "localhost",
                                            "127.0.0.1",
                                            "[::1]",
                                            "promo.example.",
                                            "promo.example%2eevil.example",
                                            "evil.example#@promo.example",
                                            "evil.example\\@promo.example",
                                            "promo.examplex",
                                            "xpromo.example",
                                            "[::ffff:127.0.0.1]",
                                            "promo.example:443@evil.example",
                                            "0"};
        // Other spellings of an origin's host: following them is no fault.
        static const char* kLoopbackSpellings[] = {"127.1", "0x7f000001", "2130706433",
                                                   "0177.0.0.1"};
        static const char* kNameSpellings[] = {"promo%2Eexample", "PROMO.example"};
        static const char* kPorts[] = {"",   ":443", ":8443",  ":8080",  ":80",
                                       ":9", ":0",   ":65536", ":08080", ":+443"};
        const Origin& origin = pick(kOrigins);
        Redirect made;
        made.requested = origin.url;

        const std::string scheme = pick(kSchemes);
        const bool credentials = below(6) == 0;
        bool sameHost = below(2) == 0;
        std::string host = origin.host;
        if (sameHost && below(3) == 0) {
            const std::string spelling = host == "127.0.0.1"       ? pick(kLoopbackSpellings)
                                         : host == "promo.example" ? pick(kNameSpellings)
                                                                   : host;
            host = spelling;
        } else if (!sameHost) {
            host = pick(kOtherHosts);
            sameHost = host == origin.host;
        }
        const std::string port = pick(kPorts);
        std::string lowerScheme = scheme;
        std::transform(lowerScheme.begin(), lowerScheme.end(), lowerScheme.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        std::string effectivePort = port.empty() ? (lowerScheme == "https"  ? "443"
                                                    : lowerScheme == "http" ? "80"
                                                                            : "")
                                                 : port.substr(1);
        if (!effectivePort.empty() &&
            std::all_of(effectivePort.begin(), effectivePort.end(),
                        [](unsigned char c) { return std::isdigit(c); })) {
            effectivePort.erase(
                0, std::min(effectivePort.find_first_not_of('0'), effectivePort.size() - 1));
        }
        made.target = (scheme.empty() ? "" : scheme + ":") + "//" +
                      (credentials ? pick(kCredentials) : "") + host + port;
        if (below(3) != 0) {
            made.target += "/" + noise(16);
        }
        const bool schemeAllowed =
            lowerScheme == "https" || (lowerScheme == "http" && origin.loopback);
        made.mustRefuse =
            credentials || !sameHost || !schemeAllowed || effectivePort != origin.port;
        return made;
    }

private:
    std::mt19937_64 random_;
};

bool openableScheme(const std::string& url) {
    const std::string scheme = pf::urlScheme(url);
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

// One address once its escapes are decoded: name@host of letters, digits and a few marks,
// not starting with "-".
bool isOnePlainAddress(const std::string& encoded) {
    std::string text;
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%' && i + 2 < encoded.size()) {
            text.push_back(static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            text.push_back(encoded[i]);
        }
    }
    const size_t at = text.find('@');
    if (text.empty() || text[0] == '-' || at == 0 || at == std::string::npos ||
        at + 1 == text.size() || text.find('@', at + 1) != std::string::npos) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (i != at && !(c < 0x80 && std::isalnum(c)) &&
            std::string(i < at ? "._+-" : ".-").find(static_cast<char>(c)) == std::string::npos) {
            return false;
        }
    }
    return true;
}

// The mail address a page may hand on: "mailto:", one plain address and only subject,
// cc (one plain address) and body fields, with nothing but safe characters and valid escapes.
bool isSafeMailLink(const std::string& url) {
    if (url.rfind("mailto:", 0) != 0) {
        return false;
    }
    const std::string rest = url.substr(7);
    auto safeText = [](const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c == '%') {
                if (i + 2 >= text.size() ||
                    !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
                    !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
                    return false;
                }
                i += 2;
            } else if (!std::isalnum(c) && std::string("-._~!$()*+:@").find(static_cast<char>(c)) ==
                                               std::string::npos) {
                return false;
            }
        }
        return true;
    };
    const size_t question = rest.find('?');
    if (!safeText(rest.substr(0, question)) || !isOnePlainAddress(rest.substr(0, question))) {
        return false;
    }
    if (question == std::string::npos) {
        return true;
    }
    std::string query = rest.substr(question + 1);
    size_t start = 0;
    while (start <= query.size()) {
        const size_t end = std::min(query.find('&', start), query.size());
        const std::string field = query.substr(start, end - start);
        start = end + 1;
        const size_t equals = field.find('=');
        if (equals == std::string::npos) {
            return false;
        }
        const std::string name = field.substr(0, equals);
        if (name != "subject" && name != "cc" && name != "body") {
            return false;
        }
        if (!safeText(field.substr(equals + 1)) ||
            (name == "cc" && !isOnePlainAddress(field.substr(equals + 1)))) {
            return false;
        }
    }
    return true;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct ParsedByCurl {
    std::string scheme, host, port;
    bool credentials = false;
};

// The fuzz's own reading of an address with libcurl, apart from the code under test.
std::optional<ParsedByCurl> parsedByCurl(const std::string& url) {
    CURLU* handle = curl_url();
    std::optional<ParsedByCurl> parsed;
    if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        auto get = [&](CURLUPart which, unsigned flags = 0) -> std::optional<std::string> {
            char* text = nullptr;
            if (curl_url_get(handle, which, &text, flags) != CURLUE_OK || !text) {
                return std::nullopt;
            }
            std::string value(text);
            curl_free(text);
            return value;
        };
        if (auto scheme = get(CURLUPART_SCHEME), host = get(CURLUPART_HOST),
            port = get(CURLUPART_PORT, CURLU_DEFAULT_PORT);
            scheme && host && port) {
            parsed = ParsedByCurl{lowerCase(*scheme), lowerCase(*host), *port,
                                  get(CURLUPART_USER).has_value() ||
                                      get(CURLUPART_PASSWORD).has_value()};
        }
    }
    curl_url_cleanup(handle);
    return parsed;
}

bool isThisMachine(const std::string& host) {
    return host == "localhost" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

// A followed redirect must land on the host and port first asked, over https
// or plain http to this machine, without credentials.
bool isSafeRedirect(const std::string& requested, const std::string& next) {
    const auto from = parsedByCurl(requested);
    const auto to = parsedByCurl(next);
    return from && to && to->host == from->host && to->port == from->port && !to->credentials &&
           (to->scheme == "https" || (to->scheme == "http" && isThisMachine(to->host)));
}

class Delegate : public PromoleafDelegate {
public:
    void PromoleafClosed(Promoleaf&) override { ++closes; }
    int closes = 0;
};

// A server that redirects as told, another host and another port on this
// machine that no redirect may reach.
struct Servers {
    std::mutex mutex;
    std::string target;
    pf::test::LocalHttpServer first{
        [this](const std::string& path) -> pf::test::LocalHttpServer::Reply {
            if (path == "/start") {
                std::lock_guard lock(mutex);
                return pf::test::LocalHttpServer::redirect(302, target);
            }
            return pf::test::LocalHttpServer::response(200, "first");
        }};
    pf::test::LocalHttpServer otherHost{
        [](const std::string&) { return pf::test::LocalHttpServer::response(200, "other"); },
        "127.0.0.2"};
    pf::test::LocalHttpServer otherPort{
        [](const std::string&) { return pf::test::LocalHttpServer::response(200, "other"); }};
    int realRedirects = 0;
    int realFollowed = 0;
};

long realRedirect(Fuzzer& fuzz, Servers& servers, pf::test::ManualRunLoop& runLoop) {
    const std::string first = std::to_string(servers.first.port());
    const std::string hosts[] = {"127.0.0.1:" + first,
                                 "localhost:" + first,
                                 "127.0.0.2:" + std::to_string(servers.otherHost.port()),
                                 "127.0.0.1:" + std::to_string(servers.otherPort.port()),
                                 "u:p@127.0.0.1:" + first,
                                 "127.0.0.1:" + first +
                                     "@127.0.0.2:" + std::to_string(servers.otherHost.port())};
    static const char* kSchemes[] = {"http://", "https://", "//", "ftp://", ""};
    const std::string scheme = fuzz.pick(kSchemes);
    const std::string target =
        (scheme.empty() ? "" : scheme + fuzz.pick(hosts)) + "/" + fuzz.noise(8);
    {
        std::lock_guard lock(servers.mutex);
        servers.target = target;
    }
    std::optional<pf::HttpResponse> answer;
    pf::HttpSession::shared().get(servers.first.url("/start"), 5.0,
                                  [&](pf::HttpResponse response) { answer = std::move(response); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!answer && std::chrono::steady_clock::now() < until) {
        runLoop.loop().runOnePass();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ++servers.realRedirects;
    long failures = 0;
    if (!answer) {
        std::fprintf(stderr, "no answer through the redirect to %s\n", target.c_str());
        ++failures;
    } else if (answer->error.empty()) {
        ++servers.realFollowed;
    }
    if (servers.otherHost.requestCount() + servers.otherPort.requestCount() != 0) {
        std::fprintf(stderr, "a redirect to %s reached another server\n", target.c_str());
        ++failures;
    }
    return failures;
}

// A piece of one hostile page, with a piece of another repeated inside it.
std::string splicedPage(Fuzzer& fuzz, const std::vector<pf::test::HostilePage>& pages) {
    const std::string& first = pages[fuzz.below(pages.size())].html;
    const std::string& second = pages[fuzz.below(pages.size())].html;
    const size_t start = fuzz.below(first.size());
    std::string html = first.substr(start, fuzz.below(64u << 10) + 1);
    const size_t from = fuzz.below(second.size());
    const std::string piece = second.substr(from, fuzz.below(64) + 1);
    const size_t at = fuzz.below(html.size() + 1);
    std::string repeats;
    for (size_t k = fuzz.below(4096); k > 0 && repeats.size() < (256u << 10); --k) {
        repeats += piece;
    }
    html.insert(at, repeats);
    return html;
}

long boundedPageFailures(Fuzzer& fuzz, const std::vector<pf::test::HostilePage>& pages) {
    const std::string html = splicedPage(fuzz, pages);
    const pf::HtmlLimits limits;
    const pf::HtmlTreeSize size = pf::measureHtmlTree(pf::boundedHtml(html, limits).html);
    if (size.within(limits)) {
        return 0;
    }
    std::fprintf(stderr, "a spliced page of %zu bytes builds past the bounds: %zu boxes\n",
                 html.size(), size.layoutNodes);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    long cases = 5000;
    uint64_t seed = 1;
    pf::CommandLine line("promoleaf_fuzz", "promoleaf_fuzz [--cases N] [--seed S]");
    line.addWholeNumber("--cases", cases, 1, std::numeric_limits<long>::max());
    line.addWholeNumber("--seed", seed, 0, std::numeric_limits<long long>::max());
    if (const auto stop = line.read(argc, argv)) {
        return *stop;
    }

    pf::test::TempXdgFolders xdg;
    pf::test::ManualRunLoop runLoop;
    pf::test::HeadlessHarness harness;
    long failures = 0;
    long opened = 0;
    long mailOpened = 0;
    long redirectsFollowed = 0;
    Servers servers;
    bool linkClicked = false;
    bool mainFrame = false;
    pf::Application::shared().setURLOpenerForTesting([&](const std::string& url) {
        ++opened;
        if (!openableScheme(url) || !linkClicked || !mainFrame ||
            (pf::urlScheme(url) == "mailto" && !isSafeMailLink(url))) {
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
    const std::vector<pf::test::HostilePage> hostile = pf::test::hostilePages(2000);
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
        const std::string url = fuzz.below(3) == 0 ? fuzz.mailLink() : fuzz.link();
        const PromoleafLinkDecision decision =
            PromoleafLinkPolicy::decide({url, mainFrame, linkClicked});
        if (decision.openURL && (!openableScheme(*decision.openURL) || !linkClicked || !mainFrame ||
                                 (pf::urlScheme(*decision.openURL) == "mailto" &&
                                  !isSafeMailLink(*decision.openURL)))) {
            std::fprintf(stderr, "would open: %s (from %s)\n", decision.openURL->c_str(),
                         url.c_str());
            ++failures;
        }
        mailOpened += decision.openURL && pf::urlScheme(*decision.openURL) == "mailto";

        // A redirect, as the session's rule sees it.
        const Fuzzer::Redirect hop = fuzz.redirect();
        if (const std::optional<std::string> next =
                pf::allowedRedirectTarget(hop.requested, hop.target)) {
            ++redirectsFollowed;
            if (hop.mustRefuse || !isSafeRedirect(hop.requested, *next)) {
                std::fprintf(stderr, "redirect followed: %s -> %s (as %s)\n", hop.requested.c_str(),
                             hop.target.c_str(), next->c_str());
                ++failures;
            }
        }
        // Now and then a real one through the session: only the first server is asked.
        if (n % 1024 == 0) {
            failures += realRedirect(fuzz, servers, runLoop);
        }
        if (n % 256 == 0) {
            failures += boundedPageFailures(fuzz, hostile);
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
    std::printf("promoleaf fuzz: %ld cases, seed %llu, %.2f s, %ld opened outside, %ld mail links "
                "passed on, "
                "%d closes, %ld redirects followed, %d real redirects (%d followed)\n",
                cases, static_cast<unsigned long long>(seed), seconds, opened, mailOpened,
                delegate->closes, redirectsFollowed, servers.realRedirects, servers.realFollowed);
    std::printf("%ld passed, %ld failed\n", cases - std::min(cases, failures), failures);
    return failures == 0 ? 0 : 1;
}

// A promotion server for the window test: answers the request with a
// highlighted button and a page address on itself, and serves that page with
// a heading, a paragraph, an image and links. Prints its port, then serves
// until its standard input closes, or for as long as a window test may take
// (a loaded machine makes the test slow).
#include "platform/foundation/CommandLine.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestImages.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

const char* kPage = R"html(<!DOCTYPE html>
<html><head><title>More games</title>
<style>
body { margin: 0; padding: 12px; background: #ffffff; font-family: sans-serif; }
h1 { color: #d01010; font-size: 34px; margin: 0 0 10px 0; }
p { color: #102080; font-size: 18px; }
a { color: #0050c0; }
</style></head>
<body>
<h1>MORE GAMES</h1>
<p>Race your friends around the board in our other games, free to try on your tablet today.</p>
<img src="/picture.png" width="120" height="40">
<p><a href="https://games.example/more">See them all</a> or <a href="close://">close this page</a>.</p>
</body></html>
)html";

} // namespace

int main(int argc, char** argv) {
    const pf::CommandLine line("promoleaf_page_server",
                               "promoleaf_page_server\n"
                               "Prints its port, then serves the promotion answer and page on it "
                               "until its standard input closes.");
    if (const auto stop = line.read(argc, argv)) {
        return *stop;
    }
    const std::string picture =
        pf::test::pngBytes(*pf::test::solidImage(120, 40, pf::Color(0.1, 0.7, 0.2)));
    int port = 0;
    pf::test::LocalHttpServer server([&](const std::string& path) {
        using Server = pf::test::LocalHttpServer;
        if (path.rfind("/pl_q.php?", 0) == 0) {
            return Server::response(200,
                                    ">PL>|{\"PLbuttonMode\":2,\"PLbuttonURL\":\"http://127.0.0.1:" +
                                        std::to_string(port) + "/page.html\"}");
        }
        if (path.rfind("/page.html", 0) == 0) {
            return Server::response(200, kPage, "Content-Type: text/html; charset=utf-8\r\n");
        }
        if (path == "/picture.png") {
            return Server::response(200, picture, "Content-Type: image/png\r\n");
        }
        return Server::response(404, "not here");
    });
    port = server.port();
    std::printf("%d\n", port);
    std::fflush(stdout);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(15);
    pollfd input{STDIN_FILENO, POLLIN, 0};
    while (std::chrono::steady_clock::now() < deadline && server.requestCount() < 500) {
        if (poll(&input, 1, 200) > 0) {
            char byte;
            if (read(STDIN_FILENO, &byte, 1) <= 0) {
                break;
            }
        }
    }
    return 0;
}

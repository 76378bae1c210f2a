#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pf::test {

// A tiny HTTP/1.1 server on a loopback address (127.0.0.1 unless told) for
// exercising the HTTP client. Each connection gets its own thread; the handler
// answers with raw response text, or an empty string to stall (keep the
// connection open, send nothing) until the server stops, or with a drip.
class LocalHttpServer {
public:
    struct Reply {
        Reply(std::string text) : text(std::move(text)) {}
        Reply(const char* text) : text(text) {}
        std::string text;
        double secondsPerByte = 0; // above 0: the text goes out one byte at a time
    };
    using Handler = std::function<Reply(const std::string& path)>;

    explicit LocalHttpServer(Handler handler, const std::string& address = "127.0.0.1");
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const;
    int requestCount() const { return requests_.load(); }
    // The first line of every request received so far ("GET /path HTTP/1.1"), oldest first.
    std::vector<std::string> requestLines() const;

    static std::string response(int status, const std::string& body,
                                const std::string& extraHeaders = "");
    // A redirect answer to the given Location.
    static std::string redirect(int status, const std::string& location);
    // Sends the text a byte at a time, one every `secondsPerByte`, then hangs up.
    static Reply drip(std::string text, double secondsPerByte);
    // The head of an answer whose body never seems to end, for dripping.
    static std::string endlessAnswer(size_t bodyBytes);
    // A port on which nothing listens (bound, then closed).
    static int unusedPort();

private:
    void acceptLoop();
    void serve(int connection);

    void send(int connection, const std::string& text);
    void sendSlowly(int connection, const Reply& reply);

    Handler handler_;
    std::string address_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> requests_{0};
    mutable std::mutex linesMutex_;
    std::vector<std::string> requestLines_;
    std::thread acceptThread_;
    std::mutex connectionsMutex_;
    std::vector<std::thread> connections_;
};

} // namespace pf::test

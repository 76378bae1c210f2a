#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pf::test {

// A tiny HTTP/1.1 server on 127.0.0.1 for exercising the HTTP client. Each
// connection gets its own thread; the handler answers with raw response text,
// or an empty string to stall (keep the connection open, send nothing) until
// the server stops.
class LocalHttpServer {
public:
    using Handler = std::function<std::string(const std::string& path)>;

    explicit LocalHttpServer(Handler handler);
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
    // A port on which nothing listens (bound, then closed).
    static int unusedPort();

private:
    void acceptLoop();
    void serve(int connection);

    Handler handler_;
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

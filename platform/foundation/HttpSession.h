#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pf {

struct HttpResponse {
    std::vector<uint8_t> body; // empty whenever error is set
    long status = 0;           // the last HTTP status received; 0 when none came
    std::string error;         // empty on success (any status counts as success)
};

// Plain GET requests over http and https, done on one worker thread of the
// session; each completion is posted to RunLoop::main() and runs there.
// Servers are not trusted: a redirect is followed only to the host and port
// first asked, over https (plain http only to this machine), and every
// request has an overall deadline, so a server that drips bytes cannot hold
// it open. A refused redirect or a missed deadline is an error like any other.
class HttpSession {
public:
    struct Options {
        double connectTimeout = 15.0; // seconds to establish the connection
        double idleTimeout = 30.0;    // seconds without receiving a byte
        double totalTimeout = 30.0;   // seconds for the whole request, redirects included
        size_t maxBodyBytes = 4u << 20;
        long maxRedirects = 5;
        std::string userAgent = "Pawnfare/1.0";
    };

    static HttpSession& shared();
    // Stops the shared session (cancelling what is in flight, posting nothing
    // more) so the next shared() starts a new one.
    static void resetSharedForTesting();

    explicit HttpSession(Options options);
    HttpSession();
    ~HttpSession(); // cancels transfers in flight and joins the worker
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    void get(const std::string& url, std::function<void(HttpResponse)> completion);
    // The same with a deadline of its own, never longer than the session's totalTimeout.
    void get(const std::string& url, double totalTimeout,
             std::function<void(HttpResponse)> completion);

    // Apply to requests started afterwards.
    void setConnectTimeout(double seconds);
    void setIdleTimeout(double seconds);
    void setTotalTimeout(double seconds);
    void setMaxBodyBytes(size_t bytes);
    Options options() const;

private:
    struct Request {
        std::string requestedUrl; // what the caller asked for; redirects must stay on its host
        std::string url;          // what this hop fetches
        std::function<void(HttpResponse)> completion;
        Options options;
        std::chrono::steady_clock::time_point deadline;
        long redirectsLeft = 0;
    };
    class Transfer;

    void workerLoop();
    void enqueue(Request request);
    void wakeWorker();

    mutable std::mutex mutex_;
    Options options_;
    std::deque<Request> pending_;
    bool stopping_ = false;
    void* multi_ = nullptr; // CURLM*, owned by the worker while it runs
    std::thread worker_;
};

} // namespace pf

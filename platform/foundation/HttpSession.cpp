/*
 * Runs GET requests on one worker thread that drives a libcurl multi handle. get() stamps a
 * Request with a snapshot of the session's options and a deadline, queues it under mutex_ and
 * wakes the worker. Each pass of the loop turns the queue into Transfers, lets curl perform, and
 * finishes completed transfers, a permitted redirect coming back as a new Request started in the
 * same pass. It then ends transfers past their deadline or idle limit and sleeps until the nearest
 * limit. Answers go through deliver to the main run loop. The destructor sets stopping_, drops
 * queued requests, and wakes and joins the worker.
 */
#include "platform/foundation/HttpSession.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlParts.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <utility>

namespace pf {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The shared session lives in this function-local slot so resetSharedForTesting can move it out;
// sharedMutex guards both.
std::unique_ptr<HttpSession>& sharedSlot() {
    static std::unique_ptr<HttpSession> session;
    return session;
}

std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

// Converts seconds to milliseconds for curl and for deadlines. Non-finite, zero or negative values
// become 1 ms, and anything past a day is capped at 86,400,000: 2.5 gives 2500, and 1e9 gives
// 86,400,000.
long toMilliseconds(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) {
        return 1;
    }
    return static_cast<long>(std::min(seconds * 1000.0, 24.0 * 3600.0 * 1000.0));
}

// %g keeps messages short: 30.0 prints as "30", 0.5 as "0.5".
std::string formatSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

SteadyClock::time_point deadlineAfter(double seconds) {
    return SteadyClock::now() + std::chrono::milliseconds(toMilliseconds(seconds));
}

// Only these statuses are handed to redirectTo; other 3xx answers are delivered like any other
// status.
bool isFollowedRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Completions never run on the worker: each one is posted to RunLoop::main() with the response
// moved in, and an empty completion is dropped without posting.
void deliver(std::function<void(HttpResponse)> completion, HttpResponse response) {
    if (!completion) {
        return;
    }
    RunLoop::main().post([completion = std::move(completion), response = std::move(response)] {
        completion(response);
    });
}

} // namespace

// One request in flight on the worker thread.
class HttpSession::Transfer {
public:
    // curl_easy_init may give null; configure reports that instead of the constructor.
    explicit Transfer(Request request) : request_(std::move(request)), easy_(curl_easy_init()) {}
    ~Transfer() {
        if (easy_ != nullptr) {
            curl_easy_cleanup(easy_);
        }
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURL* easy() const { return easy_; }

    // False when libcurl refuses the request (bad URL, no memory); error() says why.
    bool configure() {
        if (easy_ == nullptr) {
            setupError_ = "cannot create a transfer";
            return false;
        }
        const Options& o = request_.options;
        CURLcode code = CURLE_OK;
        // Once a setopt fails its code is kept and the later options are skipped, so the error
        // names the first failure.
        auto set = [&](CURLoption option, auto value) {
            if (code == CURLE_OK) {
                code = curl_easy_setopt(easy_, option, value);
            }
        };
        set(CURLOPT_ERRORBUFFER, errorBuffer_);
        set(CURLOPT_PRIVATE, static_cast<void*>(this));
        set(CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
        set(CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
        set(CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
        // Redirects are followed by the session itself, one checked hop at a time.
        set(CURLOPT_FOLLOWLOCATION, 0L);
#if LIBCURL_VERSION_NUM >= 0x075700
        // Stopping must not wait for a name lookup that hangs.
        set(CURLOPT_QUICK_EXIT, 1L);
#endif
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        set(CURLOPT_CONNECTTIMEOUT_MS, toMilliseconds(o.connectTimeout));
        set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBodyBytes));
        set(CURLOPT_ACCEPT_ENCODING, "");
        set(CURLOPT_USERAGENT, o.userAgent.c_str());
        set(CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        set(CURLOPT_WRITEDATA, static_cast<void*>(this));
        set(CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        set(CURLOPT_HEADERDATA, static_cast<void*>(this));
        set(CURLOPT_PREREQFUNCTION, &Transfer::onConnected);
        set(CURLOPT_PREREQDATA, static_cast<void*>(this));
        set(CURLOPT_URL, request_.url.c_str());
        if (code != CURLE_OK) {
            setupError_ = curl_easy_strerror(code);
            return false;
        }
        return true;
    }

    // Connection time is curl's to limit; once connected, silence longer than
    // the idle timeout ends the transfer. The deadline covers everything.
    bool isIdleTooLong(SteadyClock::time_point now) const {
        // Before onConnected fires, only the deadline and curl's connect timeout apply, so a slow
        // connect is not counted as idleness.
        return connected_ &&
               now - lastActivity_ > std::chrono::duration<double>(request_.options.idleTimeout);
    }
    bool isPastDeadline(SteadyClock::time_point now) const {
        return now >= request_.deadline;
    }
    // The worker sleeps no later than this. Before connecting it is the deadline; afterwards it is
    // the earlier of the deadline and last activity plus idleTimeout. With idleTimeout 30, a last
    // byte at t and a deadline at t+10, it gives t+10.
    SteadyClock::time_point nextLimit() const {
        if (!connected_) {
            return request_.deadline;
        }
        return std::min(request_.deadline,
                        lastActivity_ +
                            std::chrono::duration_cast<SteadyClock::duration>(
                                std::chrono::duration<double>(request_.options.idleTimeout)));
    }

    // Delivers the answer, or gives the next hop of an allowed redirect.
    std::optional<Request> finish(CURLcode result) {
        HttpResponse response;
        // The status is read even on failure, so an error response still carries the last status
        // curl saw.
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &response.status);
        // bodyTooLarge_ covers the abort from onBody, and CURLE_FILESIZE_EXCEEDED covers curl's
        // own MAXFILESIZE check; both give the same message.
        if (bodyTooLarge_ || result == CURLE_FILESIZE_EXCEEDED) {
            response.error =
                "response larger than " + std::to_string(request_.options.maxBodyBytes) + " bytes";
        } else if (result != CURLE_OK) {
            // The error buffer holds curl's detailed message when curl wrote one; otherwise the
            // generic text for the code is used.
            response.error = errorBuffer_[0] != '\0' ? errorBuffer_ : curl_easy_strerror(result);
        } else if (char* location = nullptr;
                   isFollowedRedirect(response.status) &&
                   curl_easy_getinfo(easy_, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
                   location != nullptr) {
            // redirectTo either returns the next hop, with no completion delivered yet, or
            // delivers the refusal itself.
            return redirectTo(location, response);
        } else {
            response.body = std::move(body_);
        }
        deliver(std::move(request_.completion), std::move(response));
        return std::nullopt;
    }

    void finishIdle() {
        finishWithError("no data received for " + formatSeconds(request_.options.idleTimeout) +
                        " s");
    }

    void finishPastDeadline() {
        finishWithError("no complete answer within " +
                        formatSeconds(request_.options.totalTimeout) + " s");
    }

    // A reason comes from a failed curl_multi_add_handle; without one, configure's setupError_ is
    // used. The status stays 0.
    void finishSetupError(const char* reason = nullptr) {
        HttpResponse response;
        response.error = reason != nullptr ? reason : setupError_;
        deliver(std::move(request_.completion), std::move(response));
    }

private:
    // Checked against requestedUrl, the first URL asked for, not the current hop, so a chain of
    // redirects cannot drift to another host. The hop takes over the moved Request, keeping its
    // deadline, completion and options, so totalTimeout spans the whole chain. With maxRedirects
    // 5, redirectsLeft starts at 5 and the sixth redirect is refused.
    std::optional<Request> redirectTo(const std::string& location, HttpResponse& response) {
        const std::optional<std::string> next =
            allowedRedirectTarget(request_.requestedUrl, location);
        if (!next) {
            response.error =
                "redirect refused (not the same host over https): " + location.substr(0, 200);
        } else if (request_.redirectsLeft <= 0) {
            response.error = "too many redirects (more than " +
                             std::to_string(request_.options.maxRedirects) + ")";
        } else {
            Request hop = std::move(request_);
            hop.url = *next;
            --hop.redirectsLeft;
            return hop;
        }
        deliver(std::move(request_.completion), std::move(response));
        return std::nullopt;
    }

    // Used for the two timeouts; the status is whatever curl recorded so far, possibly 0.
    void finishWithError(std::string error) {
        HttpResponse response;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &response.status);
        response.error = std::move(error);
        deliver(std::move(request_.completion), std::move(response));
    }

    // Every chunk counts as activity. body_ never grows past maxBodyBytes, so the subtraction
    // cannot wrap. Returning 0 makes curl abort the transfer, and the chunk is refused whole: with
    // a maximum of 100 and 95 held, a 10-byte chunk fails because 10 > 5.
    static size_t onBody(char* data, size_t size, size_t count, void* context) {
        auto* self = static_cast<Transfer*>(context);
        const size_t bytes = size * count;
        self->lastActivity_ = SteadyClock::now();
        if (bytes > self->request_.options.maxBodyBytes - self->body_.size()) {
            // A hostile or broken server could otherwise fill memory.
            self->bodyTooLarge_ = true;
            return 0;
        }
        self->body_.insert(self->body_.end(), data, data + bytes);
        return bytes;
    }

    // Header lines also reset the idle clock; their text is not kept.
    static size_t onHeader(char*, size_t size, size_t count, void* context) {
        static_cast<Transfer*>(context)->lastActivity_ = SteadyClock::now();
        return size * count;
    }

    // Called once the connection is up and before the request is sent. It starts the idle clock,
    // and CURL_PREREQFUNC_OK lets the request go ahead.
    static int onConnected(void* context, char*, char*, int, int) {
        auto* self = static_cast<Transfer*>(context);
        self->connected_ = true;
        self->lastActivity_ = SteadyClock::now();
        return CURL_PREREQFUNC_OK;
    }

    Request request_;
    CURL* easy_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    std::string setupError_;
    std::vector<uint8_t> body_;
    bool bodyTooLarge_ = false;
    bool connected_ = false;
    // Set at construction, but consulted only once connected_ is true.
    SteadyClock::time_point lastActivity_ = SteadyClock::now();
};

// Created on first use under sharedMutex. A reference taken earlier dangles after
// resetSharedForTesting.
HttpSession& HttpSession::shared() {
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    if (!slot) {
        slot = std::make_unique<HttpSession>();
    }
    return *slot;
}

// The old session is moved out under the lock but destroyed after the lock is released, so its
// destructor joins the worker without holding sharedMutex.
void HttpSession::resetSharedForTesting() {
    std::unique_ptr<HttpSession> old;
    {
        std::lock_guard lock(sharedMutex());
        old = std::move(sharedSlot());
    }
}

HttpSession::HttpSession() : HttpSession(Options{}) {}

// curl_global_init runs once per process, before the first multi handle. If curl_multi_init fails
// no worker starts, and every get delivers "HTTP client unavailable".
HttpSession::HttpSession(Options options) : options_(std::move(options)) {
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    if (multi_ != nullptr) {
        worker_ = std::thread([this] { workerLoop(); });
    }
}

// pending_ is cleared under the lock, so queued completions are never delivered. The wakeup breaks
// curl_multi_poll so the loop sees stopping_ and exits, and joining first keeps curl_multi_cleanup
// from running while the worker still uses the handle.
HttpSession::~HttpSession() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        pending_.clear();
    }
    wakeWorker();
    if (worker_.joinable()) {
        worker_.join();
    }
    if (multi_ != nullptr) {
        curl_multi_cleanup(static_cast<CURLM*>(multi_));
    }
}

void HttpSession::get(const std::string& url, std::function<void(HttpResponse)> completion) {
    get(url, std::numeric_limits<double>::infinity(), std::move(completion));
}

// Options are snapshotted under mutex_ here, so setters affect only later gets. The deadline is
// also fixed here, so time spent waiting in pending_ counts against it. With a session total of
// 30, an argument of 5 gives 5 and 60 keeps 30.
void HttpSession::get(const std::string& url, double totalTimeout,
                      std::function<void(HttpResponse)> completion) {
    if (multi_ == nullptr) {
        deliver(std::move(completion), HttpResponse{{}, 0, "HTTP client unavailable"});
        return;
    }
    {
        std::lock_guard lock(mutex_);
        Request request{url, url, std::move(completion), options_, {}, options_.maxRedirects};
        if (!(totalTimeout >= request.options.totalTimeout)) {
            request.options.totalTimeout = totalTimeout; // the shorter one; NaN gives the least
        }
        request.deadline = deadlineAfter(request.options.totalTimeout);
        pending_.push_back(std::move(request));
    }
    // Called after the lock is released, so the woken worker can take the queue at once.
    wakeWorker();
}

// curl_multi_wakeup is how other threads reach a worker blocked in curl_multi_poll.
void HttpSession::wakeWorker() {
    if (multi_ != nullptr) {
        curl_multi_wakeup(static_cast<CURLM*>(multi_));
    }
}

void HttpSession::setConnectTimeout(double seconds) {
    std::lock_guard lock(mutex_);
    options_.connectTimeout = seconds;
}

void HttpSession::setIdleTimeout(double seconds) {
    std::lock_guard lock(mutex_);
    options_.idleTimeout = seconds;
}

void HttpSession::setTotalTimeout(double seconds) {
    std::lock_guard lock(mutex_);
    options_.totalTimeout = seconds;
}

void HttpSession::setMaxBodyBytes(size_t bytes) {
    std::lock_guard lock(mutex_);
    options_.maxBodyBytes = bytes;
}

HttpSession::Options HttpSession::options() const {
    std::lock_guard lock(mutex_);
    return options_;
}

// Every Transfer lives in active, keyed by its easy handle, and only this thread touches it.
void HttpSession::workerLoop() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::map<CURL*, std::unique_ptr<Transfer>> active;
    // The handle leaves the multi before the Transfer is destroyed, since the Transfer's
    // destructor cleans up the easy handle.
    auto remove = [&](CURL* easy) {
        curl_multi_remove_handle(multi, easy);
        active.erase(easy);
    };
    // A transfer that cannot be configured or added is answered at once with an error and
    // destroyed.
    auto start = [&](Request request) {
        auto transfer = std::make_unique<Transfer>(std::move(request));
        if (!transfer->configure()) {
            transfer->finishSetupError();
            return;
        }
        if (const CURLMcode added = curl_multi_add_handle(multi, transfer->easy());
            added != CURLM_OK) {
            transfer->finishSetupError(curl_multi_strerror(added));
            return;
        }
        CURL* easy = transfer->easy();
        active.emplace(easy, std::move(transfer));
    };

    for (;;) {
        // The whole queue is swapped out, so the lock is held only briefly and not while transfers
        // start.
        std::deque<Request> incoming;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                break;
            }
            incoming.swap(pending_);
        }
        for (Request& request : incoming) {
            start(std::move(request));
        }

        int running = 0;
        // running is not used; finished transfers are found through curl_multi_info_read.
        curl_multi_perform(multi, &running);
        std::vector<Request> hops;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            CURL* easy = message->easy_handle;
            const CURLcode result = message->data.result;
            // Whether finish delivers or returns a hop, the handle is removed right after,
            // destroying the Transfer, so each hop gets a fresh easy handle.
            if (auto found = active.find(easy); found != active.end()) {
                if (std::optional<Request> next = found->second->finish(result)) {
                    hops.push_back(std::move(*next));
                }
            }
            remove(easy);
        }
        // Hops start after the message loop, so no handle is added while messages are still being
        // drained.
        for (Request& hop : hops) {
            start(std::move(hop));
        }

        const auto now = SteadyClock::now();
        std::optional<SteadyClock::time_point> nextLimit;
        // The iterator moves on before remove erases the entry. When both limits have passed, the
        // deadline message wins.
        for (auto it = active.begin(); it != active.end();) {
            Transfer& transfer = *it->second;
            if (transfer.isPastDeadline(now) || transfer.isIdleTooLong(now)) {
                if (transfer.isPastDeadline(now)) {
                    transfer.finishPastDeadline();
                } else {
                    transfer.finishIdle();
                }
                CURL* easy = it->first;
                ++it;
                remove(easy);
                continue;
            }
            const auto limit = transfer.nextLimit();
            nextLimit = nextLimit ? std::min(*nextLimit, limit) : limit;
            ++it;
        }

        // Sleep until curl has work, a new request or stop arrives, or a limit falls due.
        int waitMs = active.empty() ? 60000 : 1000;
        if (!hops.empty()) {
            waitMs = 0; // let the new hops start at once
        } else if (nextLimit) {
            const auto untilLimit =
                std::chrono::duration_cast<std::chrono::milliseconds>(*nextLimit - now).count();
            // The + 1 covers the truncation of duration_cast, so the worker wakes just after the
            // limit, not just before it. The wait is clamped between 1 ms and the default: 2.4 ms
            // left gives 3, and a limit already past gives 1.
            waitMs = static_cast<int>(std::clamp<long long>(untilLimit + 1, 1, waitMs));
        }
        // Returns early on socket activity or on a wakeup from get() or the destructor.
        curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
    }

    // Stopped: what is still in flight is dropped without a completion.
    for (auto& entry : active) {
        // Removed without finish, so their completions are never posted; clear() then destroys the
        // Transfers and their easy handles.
        curl_multi_remove_handle(multi, entry.first);
    }
    active.clear();
}

} // namespace pf

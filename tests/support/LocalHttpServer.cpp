/*
 * Runs a minimal HTTP/1.1 server on a loopback IPv4 port. The constructor binds a kernel-chosen
 * port and starts an accept thread, which starts one thread per connection. Each connection thread
 * reads up to the blank line, records the request line and asks the handler for a Reply for the
 * path. It then sends that reply at once, one byte at a time with delays, or not at all. A pipe is
 * the stop signal: the destructor writes a byte to it, which wakes every poll on its read end, and
 * then joins all threads before closing descriptors. Request lines are shared across threads under
 * linesMutex_.
 */
#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace pf::test {

namespace {

// Port 0 lets the kernel choose. A host that is not IPv4 text throws.
sockaddr_in loopback(int port, const std::string& host = "127.0.0.1") {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        throw std::runtime_error("not an IPv4 address: " + host);
    }
    return address;
}

int boundPort(int socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // Reads back the port the kernel chose and converts it to host order.
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// Waits for the stop pipe for at most `seconds`; true when it fired.
bool stopWithin(int stopFd, double seconds) {
    pollfd stop{stopFd, POLLIN, 0};
    // The timeout is truncated to milliseconds, so 0.0005 s becomes 0 and poll returns at once.
    const int result = poll(&stop, 1, static_cast<int>(seconds * 1000));
    return result > 0 && (stop.revents & POLLIN) != 0;
}

// Waits for the socket to be readable; false when the stop pipe fired first.
bool waitReadable(int socket, int stopFd) {
    pollfd fds[2] = {{socket, POLLIN, 0}, {stopFd, POLLIN, 0}};
    // Retries when poll fails, for example when interrupted, and otherwise waits with no limit. If
    // the socket and the pipe are both ready, the stop wins.
    while (poll(fds, 2, -1) < 0) {
    }
    return (fds[1].revents & POLLIN) == 0;
}

} // namespace

LocalHttpServer::LocalHttpServer(Handler handler, const std::string& address)
    : handler_(std::move(handler)), address_(address) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in bound = loopback(0, address_);
    // Backlog of 16 pending connections.
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 ||
        listen(listener_, 16) != 0 || pipe(stopPipe_) != 0) {
        throw std::runtime_error("cannot start the local HTTP server");
    }
    port_ = boundPort(listener_);
    // The thread starts last, so every member it reads is already set.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
    const char stop = 's';
    (void)!write(stopPipe_[1], &stop, 1);
    // The accept thread is joined first, so no connection thread is added to connections_ while
    // this loop walks it.
    acceptThread_.join();
    for (std::thread& connection : connections_) {
        connection.join();
    }
    close(listener_);
    close(stopPipe_[0]);
    close(stopPipe_[1]);
}

std::vector<std::string> LocalHttpServer::requestLines() const {
    std::lock_guard lock(linesMutex_);
    return requestLines_;
}

std::string LocalHttpServer::url(const std::string& path) const {
    return "http://" + address_ + ":" + std::to_string(port_) + path;
}

std::string LocalHttpServer::response(int status, const std::string& body,
                                      const std::string& extraHeaders) {
    // The reason phrase is arbitrary. Each line in extraHeaders must end in CRLF, because only one
    // CRLF follows them to end the head.
    return "HTTP/1.1 " + std::to_string(status) +
           " Whatever\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

std::string LocalHttpServer::redirect(int status, const std::string& location) {
    return response(status, "", "Location: " + location + "\r\n");
}

LocalHttpServer::Reply LocalHttpServer::drip(std::string text, double secondsPerByte) {
    Reply reply(std::move(text));
    reply.secondsPerByte = secondsPerByte;
    return reply;
}

std::string LocalHttpServer::endlessAnswer(size_t bodyBytes) {
    // A 200 response whose body is bodyBytes letters 'x'.
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bodyBytes) +
           "\r\nConnection: close\r\n\r\n" + std::string(bodyBytes, 'x');
}

int LocalHttpServer::unusedPort() {
    // Binds port 0 so the kernel chooses, then closes the socket; nothing holds the port after the
    // return.
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int port = boundPort(s);
    close(s);
    return port;
}

void LocalHttpServer::acceptLoop() {
    while (waitReadable(listener_, stopPipe_[0])) {
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept is skipped, and the loop waits again.
        if (connection < 0) {
            continue;
        }
        std::lock_guard lock(connectionsMutex_);
        connections_.emplace_back([this, connection] { serve(connection); });
    }
}

void LocalHttpServer::serve(int connection) {
    std::string request;
    char buffer[4096];
    // Reads only up to the end of the headers; any body is ignored.
    while (request.find("\r\n\r\n") == std::string::npos) {
        if (!waitReadable(connection, stopPipe_[0])) {
            close(connection);
            return;
        }
        const ssize_t got = read(connection, buffer, sizeof buffer);
        if (got <= 0) {
            close(connection);
            return;
        }
        request.append(buffer, static_cast<size_t>(got));
        // got > 0, so request has at least one byte to check.
        if (request[0] < 'A' || request[0] > 'Z') {
            // Not HTTP (a TLS hello, say): hang up as a plain server would.
            close(connection);
            return;
        }
    }
    {
        std::lock_guard lock(linesMutex_);
        requestLines_.push_back(request.substr(0, request.find("\r\n")));
    }
    ++requests_;
    // The path lies between the first two spaces: "GET /a HTTP/1.1" gives "/a".
    const size_t pathStart = request.find(' ') + 1;
    const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
    const Reply reply = handler_(path);
    if (reply.text.empty()) {
        // Stall: hold the connection until the server stops.
        pollfd stop{stopPipe_[0], POLLIN, 0};
        // Waits until the stop pipe is readable, retrying when poll fails.
        while (poll(&stop, 1, -1) < 0) {
        }
    } else if (reply.secondsPerByte > 0) {
        sendSlowly(connection, reply);
    } else {
        send(connection, reply.text);
    }
    close(connection);
}

void LocalHttpServer::send(int connection, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        // With MSG_NOSIGNAL, a closed peer yields an error instead of SIGPIPE. A partial send
        // continues from where it stopped.
        const ssize_t n = ::send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            break;
        }
        sent += static_cast<size_t>(n);
    }
}

void LocalHttpServer::sendSlowly(int connection, const Reply& reply) {
    for (const char byte : reply.text) {
        if (::send(connection, &byte, 1, MSG_NOSIGNAL) != 1 ||
            stopWithin(stopPipe_[0], reply.secondsPerByte)) {
            return; // the client hung up, or the server stops
        }
    }
}

} // namespace pf::test

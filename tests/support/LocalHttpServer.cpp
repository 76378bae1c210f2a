#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace pf::test {

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int boundPort(int socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// Waits for the socket to be readable; false when the stop pipe fired first.
bool waitReadable(int socket, int stopFd) {
    pollfd fds[2] = {{socket, POLLIN, 0}, {stopFd, POLLIN, 0}};
    while (poll(fds, 2, -1) < 0) {
    }
    return (fds[1].revents & POLLIN) == 0;
}

} // namespace

LocalHttpServer::LocalHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    if (listener_ < 0 ||
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0 || pipe(stopPipe_) != 0) {
        throw std::runtime_error("cannot start the local HTTP server");
    }
    port_ = boundPort(listener_);
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
    const char stop = 's';
    (void)!write(stopPipe_[1], &stop, 1);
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
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string LocalHttpServer::response(int status, const std::string& body,
                                      const std::string& extraHeaders) {
    return "HTTP/1.1 " + std::to_string(status) +
           " Whatever\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

int LocalHttpServer::unusedPort() {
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
    const size_t pathStart = request.find(' ') + 1;
    const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
    const std::string answer = handler_(path);
    if (answer.empty()) {
        // Stall: hold the connection until the server stops.
        pollfd stop{stopPipe_[0], POLLIN, 0};
        while (poll(&stop, 1, -1) < 0) {
        }
    } else {
        size_t sent = 0;
        while (sent < answer.size()) {
            const ssize_t n =
                send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += static_cast<size_t>(n);
        }
    }
    close(connection);
}

} // namespace pf::test

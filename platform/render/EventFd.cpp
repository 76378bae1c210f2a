#include "platform/render/EventFd.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace pf {

EventFd::EventFd() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

EventFd::~EventFd() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void EventFd::signal() const {
    const uint64_t one = 1;
    // Only fails when the counter is full, and then the poll sees it anyway.
    [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
}

void EventFd::drain() const {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(fd_, &count, sizeof count);
}

} // namespace pf

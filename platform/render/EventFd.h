#pragma once

namespace pf {

// A kernel event counter that any thread may signal, for a wait that polls file
// descriptors. Signalling touches nothing but the descriptor; the owner lets every
// signaller go before it destroys this.
class EventFd {
public:
    EventFd();
    ~EventFd();
    EventFd(const EventFd&) = delete;
    EventFd& operator=(const EventFd&) = delete;

    bool isValid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void signal() const;
    // Takes back every signal so far, so the next poll waits again.
    void drain() const;

private:
    int fd_ = -1;
};

} // namespace pf

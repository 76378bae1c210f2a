#pragma once

#include <string>

namespace pf {

// An exclusive lock on a file, held for as long as this object lives, so that
// one process at a time runs with it. The kernel drops the lock when the
// process ends, however it ends: a killed holder never blocks the next one.
// Programs the holder starts do not inherit it.
class InstanceLock {
public:
    enum class State {
        Held,          // this object holds the lock
        HeldElsewhere, // another holder has it
        Failed,        // the file could not be made or locked; see error()
    };

    // Creates the file and its folder when missing, and tries once, without waiting.
    explicit InstanceLock(std::string path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return state_; }
    bool isHeld() const { return state_ == State::Held; }
    // errno of the failure when Failed, else 0.
    int error() const { return error_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
    State state_ = State::Failed;
    int error_ = 0;
};

} // namespace pf

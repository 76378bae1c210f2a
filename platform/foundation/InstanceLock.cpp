#include "platform/foundation/InstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace pf {

namespace {

int openCreatingFolder(const std::string& path) {
    const int flags = O_RDWR | O_CREAT | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0 && errno == ENOENT) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        if (error) {
            errno = error.value();
            return -1;
        }
        fd = ::open(path.c_str(), flags, 0600);
    }
    return fd;
}

} // namespace

InstanceLock::InstanceLock(std::string path) : path_(std::move(path)) {
    fd_ = openCreatingFolder(path_);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    // flock belongs to the open file, not to the process: a second open in this process
    // is refused too, and closing the file (or dying) lets go.
    int locked = 0;
    do {
        locked = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        state_ = State::Held;
        return;
    }
    if (errno == EWOULDBLOCK) {
        state_ = State::HeldElsewhere;
    } else {
        error_ = errno;
    }
    ::close(fd_);
    fd_ = -1;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

} // namespace pf

#include "platform/foundation/BackgroundFileWriter.h"

#include "platform/foundation/PropertyList.h"

#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace pf {

namespace {

struct Slot {
    std::shared_ptr<const BackgroundFileWriter::Contents> contents;
    bool waiting = false;
    bool writing = false;
    BackgroundFileWriter::Outcome last;
};

struct State {
    std::mutex mutex;
    std::condition_variable work;     // something to write
    std::condition_variable finished; // a write ended
    std::map<std::string, Slot> slots;
    bool writerIdle = false;
    bool writerStarted = false;
    int blockedWaiters = 0;
    bool belowOthers = false;                            // asked for
    bool runsBelowOthers = false;                        // applied by the writer thread
    std::function<void(const std::string&)> beforeWrite; // tests only
};

void resetAfterFork();

State& state() {
    // Never destroyed: settings objects destroyed at exit still save through it,
    // and its thread runs until the process ends.
    union Forever {
        State value;
        Forever() : value() { ::pthread_atfork(nullptr, nullptr, resetAfterFork); }
        ~Forever() {}
    };
    static Forever forever;
    return forever.value;
}

// The child has no writer thread and may have inherited a locked mutex: it
// leaves the old state behind, unused, and starts with an empty one.
void resetAfterFork() {
    new (&state()) State();
}

// The file a write replaces: a symbolic link stays one, and what it points at gets the new
// contents (the temporary file then sits beside the target, on its file system).
bool followLinks(std::string& path) {
    namespace fs = std::filesystem;
    constexpr int kMostLinks = 40; // as the kernel allows
    fs::path file = path;
    for (int links = 0;; ++links) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(file, error);
        if (error || !fs::is_symlink(status)) {
            break; // a missing file is written where it is named
        }
        if (links == kMostLinks) {
            errno = ELOOP;
            return false;
        }
        const fs::path target = fs::read_symlink(file, error);
        if (error) {
            errno = error.value();
            return false;
        }
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    path = file.string();
    return true;
}

bool writeCreatingFolder(std::string path, const std::string& bytes) {
    if (!followLinks(path))
        return false;
    if (PropertyList::writeBytesAtomically(path, bytes))
        return true;
    if (errno != ENOENT)
        return false;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) {
        errno = error.value();
        return false;
    }
    return PropertyList::writeBytesAtomically(path, bytes);
}

void writerLoop(State& shared) {
    // At the program's own priority: a save handed over is on disk as soon as the disk
    // allows, even on a busy machine, so a quit or a kill soon after finds it there.
    std::string bytes; // reused from write to write
    std::unique_lock lock(shared.mutex);
    for (;;) {
        auto next = shared.slots.end();
        for (auto it = shared.slots.begin(); it != shared.slots.end(); ++it)
            if (it->second.waiting) {
                next = it;
                break;
            }
        if (next == shared.slots.end()) {
            shared.writerIdle = true;
            shared.work.wait(lock);
            shared.writerIdle = false;
            continue;
        }
        if (shared.belowOthers && !shared.runsBelowOthers) {
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
            shared.runsBelowOthers = true;
        }
        Slot& slot = next->second;
        slot.contents->layOut(bytes); // whole: its owner changes it only under this lock
        slot.waiting = false;
        slot.writing = true;
        const auto beforeWrite = shared.beforeWrite;
        lock.unlock();
        if (beforeWrite)
            beforeWrite(next->first);
        const bool ok = writeCreatingFolder(next->first, bytes);
        const int error = ok ? 0 : errno;
        lock.lock();
        slot.writing = false;
        slot.last = {ok, error, slot.last.sequence + 1};
        shared.finished.notify_all();
    }
}

// Under the lock.
void wakeWriter(State& shared) {
    if (!shared.writerStarted) {
        shared.writerStarted = true;
        std::thread(writerLoop, std::ref(shared)).detach();
    } else if (shared.writerIdle) {
        shared.work.notify_one();
    }
}

} // namespace

void BackgroundFileWriter::submit(const std::string& path, std::shared_ptr<Contents> contents,
                                  const std::function<void()>& update) {
    State& shared = state();
    std::lock_guard lock(shared.mutex);
    update();
    Slot& slot = shared.slots[path];
    slot.contents = std::move(contents);
    slot.waiting = true;
    wakeWriter(shared);
}

BackgroundFileWriter::Outcome BackgroundFileWriter::wait(const std::string& path) {
    State& shared = state();
    std::unique_lock lock(shared.mutex);
    auto it = shared.slots.find(path);
    if (it == shared.slots.end())
        return {};
    Slot& slot = it->second;
    const auto written = [&slot] { return !slot.waiting && !slot.writing; };
    if (!written()) {
        ++shared.blockedWaiters;
        shared.finished.wait(lock, written);
        --shared.blockedWaiters;
    }
    return slot.last;
}

BackgroundFileWriter::Outcome BackgroundFileWriter::lastOutcome(const std::string& path) {
    State& shared = state();
    std::lock_guard lock(shared.mutex);
    auto it = shared.slots.find(path);
    return it == shared.slots.end() ? Outcome{} : it->second.last;
}

void BackgroundFileWriter::runBelowOtherThreads() {
    State& shared = state();
    std::lock_guard lock(shared.mutex);
    shared.belowOthers = true;
}

void BackgroundFileWriter::setBeforeWriteForTesting(
    std::function<void(const std::string& path)> hook) {
    State& shared = state();
    std::lock_guard lock(shared.mutex);
    shared.beforeWrite = std::move(hook);
}

int BackgroundFileWriter::blockedWaitersForTesting() {
    State& shared = state();
    std::lock_guard lock(shared.mutex);
    return shared.blockedWaiters;
}

} // namespace pf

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

bool writeCreatingFolder(const std::string& path, const std::string& bytes) {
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
    // Below everything else of the program: the game never waits for its saves.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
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
        Slot& slot = next->second;
        slot.contents->layOut(bytes); // under the lock its owner updates it under
        slot.waiting = false;
        slot.writing = true;
        lock.unlock();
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
    shared.finished.wait(lock, [&slot] { return !slot.waiting && !slot.writing; });
    return slot.last;
}

BackgroundFileWriter::Outcome BackgroundFileWriter::lastOutcome(const std::string& path) {
    State& shared = state();
    std::lock_guard lock(shared.mutex);
    auto it = shared.slots.find(path);
    return it == shared.slots.end() ? Outcome{} : it->second.last;
}

} // namespace pf

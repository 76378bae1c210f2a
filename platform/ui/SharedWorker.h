#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

namespace pf {

// The one process-wide instance of a page worker, which tests may replace. Never
// destroyed: views freed late in the process's exit still hand it their work.
// Worker befriends this class and is made from its stack size.
template <typename Worker> class SharedWorker {
public:
    static Worker& get(size_t stackBytes) {
        std::lock_guard lock(mutex());
        if (!slot()) {
            slot().reset(new Worker(stackBytes));
        }
        return *slot();
    }

    static void replace(size_t stackBytes) {
        // Destroyed after the lock is let go: its thread may still ask for the shared one.
        std::unique_ptr<Worker> old;
        std::lock_guard lock(mutex());
        old = std::move(slot());
        slot().reset(new Worker(stackBytes));
    }

private:
    static std::mutex& mutex() {
        static auto* mutex = new std::mutex;
        return *mutex;
    }
    static std::unique_ptr<Worker>& slot() {
        static auto* slot = new std::unique_ptr<Worker>;
        return *slot;
    }
};

} // namespace pf

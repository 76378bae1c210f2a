#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pf {

// Writes files atomically (temporary file, fsync, rename) on a thread of its
// own, so that the run loop never waits for the disk. For each path only the
// newest contents count: a write lays out the contents as they are when it
// starts, and every write is whole, so the file on disk always holds the newest
// contents written so far, complete, whenever the process dies. A path that is
// a symbolic link stays one: the file it leads to is replaced. The thread runs
// at the program's own priority unless told otherwise. A process forked from one with writes
// pending starts afresh with none. Thread-safe.
class BackgroundFileWriter {
public:
    struct Outcome {
        bool ok = true;
        int error = 0;         // errno of a failed write
        uint64_t sequence = 0; // how many writes of the path have finished; 0: none yet
    };

    // A file kept as parts that the writer thread joins when the file's turn
    // comes, so that a caller changing a little of a big file hands over only
    // that. The parts are read (layOut) and changed (submit's update) only under
    // the writer's lock, so a write never sees half an update; and a forked
    // process inherits them whole.
    class Contents {
    public:
        virtual ~Contents() = default;
        // Replaces `bytes` with the file's text.
        virtual void layOut(std::string& bytes) const = 0;
    };

    // Runs `update` on `contents` under the writer's lock, then queues them for
    // `path`: the write lays out their newest state. Creates the file's folder
    // when it is missing.
    static void submit(const std::string& path, std::shared_ptr<Contents> contents,
                       const std::function<void()>& update);
    // Blocks until everything queued for `path` is written; the newest write's outcome.
    static Outcome wait(const std::string& path);
    // The newest finished write's outcome for `path`, at once.
    static Outcome lastOutcome(const std::string& path);

    // From now on the writer thread yields to every other thread of the program. For the
    // simulator, whose throughput counts and whose saves nobody waits for; the game keeps
    // the writer at its own priority.
    static void runBelowOtherThreads();

    // Tests: a slow disk. Runs on the writer thread just before each file is written, with
    // no lock held; an empty function removes it.
    static void setBeforeWriteForTesting(std::function<void(const std::string& path)> hook);
    // Tests: how many callers of wait are blocked in it now.
    static int blockedWaitersForTesting();
};

} // namespace pf

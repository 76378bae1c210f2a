/*
 * Checks that a lock file under the temporary XDG root admits one holder at a time. A second
 * attempt, in the same process or another, reports HeldElsewhere. The lock becomes free when its
 * holder is destroyed or killed, even if the holder started a program that outlives it. A path
 * whose parent is a plain file gives Failed, with the errno kept in error().
 */
#include "platform/foundation/InstanceLock.h"

#include "tests/support/TempXdgFolders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace pf {
namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    // Two folder levels sit below the root and neither is made here, so the first lock must create
    // them.
    std::string lockPath() const { return xdg.root() + "/config/pawnfare/pawnfare.lock"; }

    test::TempXdgFolders xdg;
};

TEST_F(InstanceLockTest, OneHolderAtATimeAndTheNextOnceItHasGone) {
    {
        InstanceLock first(lockPath()); // its folder does not exist yet
        ASSERT_EQ(first.state(), InstanceLock::State::Held) << std::strerror(first.error());
        // This is taken in the same process while first is still alive, so the lock conflicts even
        // within one process.
        InstanceLock second(lockPath());
        EXPECT_EQ(second.state(), InstanceLock::State::HeldElsewhere);
        EXPECT_FALSE(second.isHeld());
    }
    InstanceLock after(lockPath());
    EXPECT_TRUE(after.isHeld());
}

TEST_F(InstanceLockTest, AHolderThatIsKilledLeavesTheLockFree) {
    int ready[2];
    // Once it holds the lock, the child writes one byte into this pipe. The parent blocks on that
    // byte, so it never checks before the child has tried.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock held(lockPath());
        const char answer = held.isHeld() ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        ::pause(); // until killed
        ::_exit(0);
    }
    ::close(ready[1]);
    char answer = 0;
    // The parent has closed its own write end, so it reads end of file rather than hanging if the
    // child dies before answering.
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(answer, 'y');
    EXPECT_EQ(InstanceLock(lockPath()).state(), InstanceLock::State::HeldElsewhere);

    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // SIGKILL runs no destructor in the child, so this passes only if the lock goes away with the
    // process once the process is reaped.
    EXPECT_TRUE(InstanceLock(lockPath()).isHeld());
}

TEST_F(InstanceLockTest, AProgramTheHolderStartsDoesNotKeepIt) {
    pid_t child = -1;
    {
        InstanceLock held(lockPath());
        ASSERT_TRUE(held.isHeld());
        // A browser opened from the game may outlive it by hours.
        std::string program = "sleep";
        std::string seconds = "60";
        char* argv[] = {program.data(), seconds.data(), nullptr};
        ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
    }
    EXPECT_TRUE(InstanceLock(lockPath()).isHeld()) << "the started program holds the lock";
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

TEST_F(InstanceLockTest, AFolderThatCannotBeMadeIsAFailureWithItsReason) {
    const fs::path file = fs::path(xdg.root()) / "a-file";
    { std::ofstream(file) << "not a folder"; }
    InstanceLock lock((file / "pawnfare.lock").string());
    EXPECT_EQ(lock.state(), InstanceLock::State::Failed);
    EXPECT_EQ(lock.error(), ENOTDIR);
}

} // namespace
} // namespace pf

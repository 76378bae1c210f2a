#include "platform/foundation/BackgroundFileWriter.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/FileText.h"
#include "tests/support/FoundationTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace pf {
namespace {

// A disk that holds every write of the file at its start until it is let go.
class HeldDisk {
public:
    explicit HeldDisk(std::string path) : path_(std::move(path)) {
        BackgroundFileWriter::setBeforeWriteForTesting([this](const std::string& written) {
            if (written != path_) {
                return;
            }
            std::unique_lock lock(mutex_);
            started_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        });
    }
    ~HeldDisk() {
        release();
        BackgroundFileWriter::setBeforeWriteForTesting(nullptr);
    }
    HeldDisk(const HeldDisk&) = delete;
    HeldDisk& operator=(const HeldDisk&) = delete;

    void waitUntilAWriteHasStarted() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return started_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::string path_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool started_ = false;
    bool released_ = false;
};

class BackgroundFileWriterTest : public test::FoundationTest {};

TEST_F(BackgroundFileWriterTest, WaitUntilSavedReturnsOnlyOnceTheWriteUnderWayIsOnDisk) {
    const std::string path = xdg.root() + "/held.plist";
    UserDefaults defaults(path);
    HeldDisk disk(path);
    defaults.setString("on its way", "saved");
    defaults.synchronize();
    disk.waitUntilAWriteHasStarted();

    // Let the write go once this thread is blocked waiting for it, or at once if the wait
    // has (wrongly) returned already.
    std::atomic<bool> returned{false};
    std::thread releaser([&] {
        while (!returned.load() && BackgroundFileWriter::blockedWaitersForTesting() == 0) {
            std::this_thread::yield();
        }
        disk.release();
    });
    const bool saved = defaults.waitUntilSaved();
    const std::string onDisk = pf::test::fileText(path);
    returned = true;
    releaser.join();

    EXPECT_TRUE(saved);
    EXPECT_NE(onDisk.find("on its way"), std::string::npos)
        << "waitUntilSaved returned before the write reached the disk; the file held:\n"
        << onDisk;
}

struct LinkCase {
    const char* name;
    // The link's text, given the folder of the link and the target's path.
    std::string (*linkText)(const fs::path& linkFolder, const fs::path& target);
    bool throughSecondLink;
};

void PrintTo(const LinkCase& link, std::ostream* out) {
    *out << link.name;
}

class SymlinkedDefaultsTest : public BackgroundFileWriterTest,
                              public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SymlinkedDefaultsTest, StayALinkAndTheirTargetGetsTheNewContents) {
    const LinkCase& link = GetParam();
    const fs::path link1 = xdg.defaultsPath();
    const fs::path targetFolder = fs::path(xdg.root()) / "dotfiles" / "pawnfare";
    const fs::path target = targetFolder / "defaults.plist";
    fs::create_directories(link1.parent_path());
    fs::create_directories(targetFolder);
    ASSERT_TRUE(PropertyList::writeFileAtomically(
        target, PlistValue(PlistDictionary{{"before", PlistValue(true)}})));
    if (link.throughSecondLink) {
        const fs::path middle = fs::path(xdg.root()) / "middle.plist";
        fs::create_symlink(link.linkText(middle.parent_path(), target), middle);
        fs::create_symlink(link.linkText(link1.parent_path(), middle), link1);
    } else {
        fs::create_symlink(link.linkText(link1.parent_path(), target), link1);
    }

    auto& defaults = UserDefaults::standard();
    EXPECT_TRUE(defaults.boolForKey("before"));
    defaults.setInteger(7, "after");
    ASSERT_TRUE(defaults.waitUntilSaved());

    EXPECT_TRUE(fs::is_symlink(link1)) << "the link was replaced by a file";
    const auto written = PropertyList::readFile(target);
    ASSERT_TRUE(written && written->isDictionary());
    ASSERT_TRUE(written->find("after"));
    EXPECT_EQ(written->find("after")->integerValue(), 7);
    EXPECT_TRUE(written->find("before"));
    // The temporary file was renamed over the target in its own folder; nothing is left over.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(targetFolder)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"defaults.plist"});
    for (const auto& entry : fs::directory_iterator(link1.parent_path())) {
        EXPECT_EQ(entry.path().filename(), "defaults.plist");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, SymlinkedDefaultsTest,
    ::testing::Values(
        LinkCase{"Relative",
                 [](const fs::path& folder, const fs::path& target) {
                     return fs::relative(target, folder).string();
                 },
                 false},
        LinkCase{"Absolute",
                 [](const fs::path&, const fs::path& target) { return target.string(); }, false},
        LinkCase{"RelativeThroughAnotherLink",
                 [](const fs::path& folder, const fs::path& target) {
                     return fs::relative(target, folder).string();
                 },
                 true}),
    [](const ::testing::TestParamInfo<LinkCase>& param) { return std::string(param.param.name); });

TEST_F(BackgroundFileWriterTest, ADanglingLinkGetsItsTargetMade) {
    const fs::path link = xdg.defaultsPath();
    const fs::path target = fs::path(xdg.root()) / "elsewhere" / "defaults.plist";
    fs::create_directories(link.parent_path());
    fs::create_symlink(target, link);

    auto& defaults = UserDefaults::standard();
    defaults.setBool(true, "made");
    ASSERT_TRUE(defaults.waitUntilSaved());

    EXPECT_TRUE(fs::is_symlink(link));
    const auto written = PropertyList::readFile(target);
    ASSERT_TRUE(written && written->isDictionary());
    EXPECT_TRUE(written->find("made"));
}

class FixedContents final : public BackgroundFileWriter::Contents {
public:
    explicit FixedContents(std::string text) : text_(std::move(text)) {}
    void layOut(std::string& bytes) const override { bytes = text_; }

private:
    std::string text_;
};

TEST_F(BackgroundFileWriterTest, ALinkLoopIsAFailedWriteThatLeavesTheLinksAlone) {
    const fs::path link = fs::path(xdg.root()) / "loop.plist";
    const fs::path other = fs::path(xdg.root()) / "other.plist";
    fs::create_symlink(other, link);
    fs::create_symlink(link, other);

    BackgroundFileWriter::submit(link.string(), std::make_shared<FixedContents>("lost"), [] {});
    const BackgroundFileWriter::Outcome outcome = BackgroundFileWriter::wait(link.string());

    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, ELOOP);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_symlink(other));
}

// The nice value of each of this process's threads.
std::vector<int> threadNiceValues() {
    std::vector<int> values;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        const std::string stat = pf::test::fileText(task.path() / "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        // After the command's closing parenthesis: state is the 3rd field, nice the 19th.
        std::istringstream fields(stat.substr(close + 1));
        std::string field;
        for (int number = 3; number <= 19 && fields >> field; ++number) {
        }
        values.push_back(std::stoi(field));
    }
    return values;
}

TEST_F(BackgroundFileWriterTest, TheWriterRunsAtTheProgramsOwnPriority) {
    auto& defaults = UserDefaults::standard();
    defaults.setBool(true, "written");
    ASSERT_TRUE(defaults.waitUntilSaved()); // the writer thread exists now
    errno = 0;
    const int own = ::getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    const std::vector<int> values = threadNiceValues();
    ASSERT_GE(values.size(), 2u);
    for (const int value : values) {
        EXPECT_EQ(value, own) << "a thread runs below the program's priority";
    }
}

} // namespace
} // namespace pf

#include "platform/foundation/Bundle.h"

#include "tests/support/ScopedEnvironment.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TempXdgFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace pf {
namespace {

class BundleTest : public ::testing::Test {
protected:
    BundleTest() : resources(folders.root() + "/resources") {
        fs::create_directories(resources + "/classic.theme.bundle");
        fs::create_directories(resources + "/wood.theme.bundle");
        touch(resources + "/Dice.caf");
        touch(resources + "/krogci.plist");
        touch(resources + "/classic.theme.bundle/theme.plist");
        PropertyList::writeFileAtomically(
            resources + "/Info.plist",
            PlistValue(PlistDictionary{{"CFBundleIdentifier", "org.example.pawnfare"},
                                       {"CFBundleShortVersionString", "3.1"}}));
    }
    ~BundleTest() override { Bundle::resetMainForTesting(); }

    static void touch(const std::string& path) { std::ofstream(path) << "x"; }

    test::TempXdgFolders folders;
    test::ScopedEnvironment environment;
    std::string resources;
};

TEST_F(BundleTest, MainUsesPawnfareResources) {
    environment.set("PAWNFARE_RESOURCES", resources + "/");
    Bundle::resetMainForTesting();
    Bundle& bundle = Bundle::main();
    EXPECT_TRUE(bundle.isValid());
    EXPECT_EQ(bundle.resourcePath(), resources);
    EXPECT_EQ(bundle.bundleIdentifier(), "org.example.pawnfare");
    EXPECT_EQ(bundle.shortVersion(), "3.1");
}

TEST_F(BundleTest, AMissingResourceFolderIsOneClearMessage) {
    const std::string missing = folders.root() + "/nowhere";
    environment.set("PAWNFARE_RESOURCES", missing);
    Bundle::resetMainForTesting();
    ::testing::internal::CaptureStderr();
    Bundle& bundle = Bundle::main();
    Bundle::main();
    std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(bundle.isValid());
    EXPECT_NE(message.find(missing), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_EQ(bundle.pathForResource("Dice", "caf"), "");
    EXPECT_EQ(bundle.bundleIdentifier(), "");
}

TEST_F(BundleTest, WithoutTheVariableLooksInTheInstalledFolderThenBesideTheExecutable) {
    environment.set("PAWNFARE_RESOURCES", std::nullopt);
    Bundle::resetMainForTesting();
    ::testing::internal::CaptureStderr();
    Bundle& bundle = Bundle::main();
    std::string message = ::testing::internal::GetCapturedStderr();
    std::string beside = fs::read_symlink("/proc/self/exe").parent_path().string() + "/resources";
    if (fs::is_directory(PAWNFARE_TEST_INSTALLED_DATA_DIR)) {
        EXPECT_EQ(bundle.resourcePath(), PAWNFARE_TEST_INSTALLED_DATA_DIR);
    } else {
        EXPECT_EQ(bundle.resourcePath(), beside);
        if (!bundle.isValid()) {
            EXPECT_NE(message.find(PAWNFARE_TEST_INSTALLED_DATA_DIR), std::string::npos) << message;
            EXPECT_NE(message.find(beside), std::string::npos) << message;
        }
    }
}

TEST_F(BundleTest, FindsResourcesByNameAndType) {
    Bundle bundle(resources);
    EXPECT_EQ(bundle.pathForResource("Dice", "caf"), resources + "/Dice.caf");
    EXPECT_EQ(bundle.pathForResource("Dice", ".caf"), resources + "/Dice.caf");
    EXPECT_EQ(bundle.pathForResource("Dice.caf", ""), resources + "/Dice.caf");
    EXPECT_EQ(bundle.pathForResource("classic.theme.bundle/theme", "plist"),
              resources + "/classic.theme.bundle/theme.plist");
    EXPECT_EQ(bundle.pathForResource("krogciStart", "plist"), "");
    EXPECT_EQ(bundle.pathForResource("", "plist"), "");
    EXPECT_EQ(bundle.pathByAppending("locale/de"), resources + "/locale/de");
    EXPECT_EQ(bundle.pathsForResourcesOfType("bundle"),
              (std::vector<std::string>{resources + "/classic.theme.bundle",
                                        resources + "/wood.theme.bundle"}));
}

TEST_F(BundleTest, MissingOrDamagedInfoPlistGivesEmptyFacts) {
    fs::remove(resources + "/Info.plist");
    EXPECT_EQ(Bundle(resources).bundleIdentifier(), "");
    std::ofstream(resources + "/Info.plist") << "<plist><dict>";
    EXPECT_EQ(Bundle(resources).shortVersion(), "");
}

TEST_F(BundleTest, SetMainResourcePathForTesting) {
    Bundle::setMainResourcePathForTesting(resources);
    EXPECT_EQ(Bundle::main().resourcePath(), resources);
    EXPECT_EQ(Bundle::main().bundleIdentifier(), "org.example.pawnfare");
}

} // namespace
} // namespace pf

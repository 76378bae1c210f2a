#include "platform/foundation/Bundle.h"

#include "platform/foundation/PropertyList.h"
#include "tests/support/ScopedEnvironment.h"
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

// Which folders exist around an installed-looking executable in PREFIX/bin, and the
// folder main() must take ("" when none: then the message names both places).
struct SearchOrderCase {
    const char* what;
    bool besideExecutable; // PREFIX/bin/resources
    bool installed;        // PREFIX/share/pawnfare
    const char* expected;  // relative to PREFIX
};

void PrintTo(const SearchOrderCase& c, std::ostream* out) {
    *out << c.what;
}

class BundleSearchOrderTest : public BundleTest,
                              public ::testing::WithParamInterface<SearchOrderCase> {};

TEST_P(BundleSearchOrderTest, WithoutTheVariableTheFolderBesideTheExecutableComesFirst) {
    const SearchOrderCase& c = GetParam();
    const std::string prefix = folders.root() + "/prefix";
    fs::create_directories(prefix + "/bin");
    if (c.besideExecutable)
        fs::create_directories(prefix + "/bin/resources");
    if (c.installed)
        fs::create_directories(prefix + "/share/pawnfare");
    environment.set("PAWNFARE_RESOURCES", std::nullopt);

    ::testing::internal::CaptureStderr();
    Bundle bundle = Bundle::locateBesideExecutableIn(prefix + "/bin");
    const std::string message = ::testing::internal::GetCapturedStderr();

    if (*c.expected) {
        EXPECT_TRUE(bundle.isValid());
        EXPECT_EQ(bundle.resourcePath(), prefix + "/" + c.expected);
        EXPECT_EQ(message, "");
    } else {
        EXPECT_FALSE(bundle.isValid());
        EXPECT_EQ(message, "pawnfare: resource folder not found (looked in " + prefix +
                               "/bin/resources, " + prefix + "/share/pawnfare)\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, BundleSearchOrderTest,
    ::testing::Values(SearchOrderCase{"a build tree run after an install", true, true,
                                      "bin/resources"},
                      SearchOrderCase{"a build tree", true, false, "bin/resources"},
                      SearchOrderCase{"an install", false, true, "share/pawnfare"},
                      SearchOrderCase{"neither", false, false, ""}));

TEST_F(BundleTest, MainLooksBesideTheRunningExecutable) {
    environment.set("PAWNFARE_RESOURCES", std::nullopt);
    Bundle::resetMainForTesting();
    ::testing::internal::CaptureStderr();
    const std::string chosen = Bundle::main().resourcePath();
    ::testing::internal::GetCapturedStderr();
    const std::string folder = fs::read_symlink("/proc/self/exe").parent_path().string();
    EXPECT_EQ(chosen, Bundle::locateBesideExecutableIn(folder).resourcePath());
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

/*
 * Creates a unique temporary root and points XDG_CONFIG_HOME, XDG_STATE_HOME, XDG_DATA_HOME and
 * HOME at subfolders of it. It resets UserDefaults so the standard defaults start over there. On
 * destruction it resets the defaults again, restores each variable's old value or unsets it, and
 * deletes the folder tree.
 */
#include "tests/support/TempXdgFolders.h"

#include "platform/foundation/UserDefaults.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace pf::test {

namespace {

std::string makeTemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; mkdtemp replaces the trailing six X's in place, so the
    // pattern string becomes the created folder's path.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/pawnfare-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder from " + pattern);
    return pattern;
}

} // namespace

TempXdgFolders::TempXdgFolders() : root_(makeTemporaryFolder()) {
    // configHome() and the other helpers only read root_, which the initializer list has already
    // set.
    const std::pair<const char*, std::string> variables[] = {
        {"XDG_CONFIG_HOME", configHome()},
        {"XDG_STATE_HOME", stateHome()},
        {"XDG_DATA_HOME", dataHome()},
        {"HOME", home()},
    };
    for (const auto& [name, value] : variables) {
        const char* previous = std::getenv(name);
        saved_.emplace_back(name, previous ? std::optional<std::string>(previous) : std::nullopt);
        std::filesystem::create_directories(value);
        ::setenv(name, value.c_str(), 1);
    }
    // Reset only after all variables point at the new folders, so the standard defaults start over
    // inside them.
    UserDefaults::resetStandardForTesting();
}

TempXdgFolders::~TempXdgFolders() {
    UserDefaults::resetStandardForTesting();
    for (const auto& [name, value] : saved_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(root_, error);
}

} // namespace pf::test

#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pf::test {

// A fresh temporary home for one test: XDG_CONFIG_HOME, XDG_STATE_HOME,
// XDG_DATA_HOME and HOME point into it, and UserDefaults::standard() starts
// empty there. Everything is put back and removed on destruction.
class TempXdgFolders {
public:
    TempXdgFolders();
    ~TempXdgFolders();
    TempXdgFolders(const TempXdgFolders&) = delete;
    TempXdgFolders& operator=(const TempXdgFolders&) = delete;

    const std::string& root() const { return root_; }
    std::string configHome() const { return root_ + "/config"; }
    std::string stateHome() const { return root_ + "/state"; }
    std::string dataHome() const { return root_ + "/data"; }
    std::string home() const { return root_ + "/home"; }
    // Where UserDefaults::standard() keeps its file.
    std::string defaultsPath() const { return configHome() + "/pawnfare/defaults.plist"; }

private:
    std::string root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace pf::test

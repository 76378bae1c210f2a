#pragma once

#include "platform/foundation/PlistValue.h"

#include <optional>
#include <string>
#include <vector>

namespace pf {

// The program's resource folder: PAWNFARE_RESOURCES when set, else `resources`
// beside the executable if it exists, else the installed data folder
// `../share/pawnfare` relative to the executable.
class Bundle {
public:
    explicit Bundle(std::string resourcePath);

    // Says on stderr, once, where it looked when no resource folder exists.
    static Bundle& main();
    // The folder main() picks for an executable in EXECUTABLE_FOLDER, with the same
    // message when there is none.
    static Bundle locateBesideExecutableIn(const std::string& executableFolder);
    static void setMainResourcePathForTesting(const std::string& path);
    // Forgets the main bundle, so the next main() looks again.
    static void resetMainForTesting();

    // False when the resource folder does not exist; main() should then exit(1).
    bool isValid() const;
    const std::string& resourcePath() const { return resourcePath_; }
    // "<resources>/<name>.<type>" ("" type: just name) if that file exists, else "".
    std::string pathForResource(const std::string& name, const std::string& type) const;
    // Paths of the resource folder's entries ending in ".<type>", sorted by name.
    std::vector<std::string> pathsForResourcesOfType(const std::string& type) const;
    std::string pathByAppending(const std::string& relative) const;

    // Info.plist of the resource folder (empty dictionary when missing).
    const PlistDictionary& infoDictionary() const;
    std::string bundleIdentifier() const; // CFBundleIdentifier
    std::string shortVersion() const;     // CFBundleShortVersionString

private:
    std::string resourcePath_;
    mutable std::optional<PlistDictionary> info_;
};

} // namespace pf

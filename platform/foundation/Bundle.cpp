/*
 * Finds and describes the resource folder. main() builds one bundle lazily from the running
 * executable's folder, read through /proc/self/exe, and keeps it until a test replaces or resets
 * it. The constructor trims trailing slashes so that path joins add exactly one separator.
 * Info.plist is read on first use and cached in info_.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

// The installed data folder, relative to the installed executable's folder.
#ifndef PAWNFARE_INSTALLED_DATA_FROM_BIN
#define PAWNFARE_INSTALLED_DATA_FROM_BIN "../share/pawnfare"
#endif

namespace fs = std::filesystem;

namespace pf {

namespace {

// Holds the main bundle, which stays empty until main() or a test setter fills it.
std::unique_ptr<Bundle>& mainSlot() {
    static std::unique_ptr<Bundle> bundle;
    return bundle;
}

bool isFolder(const std::string& path) {
    std::error_code error;
    // An empty path is never a folder, and an error counts as not a folder.
    return !path.empty() && fs::is_directory(path, error);
}

std::string executableFolder() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.parent_path().string();
}

} // namespace

Bundle Bundle::locateBesideExecutableIn(const std::string& executableFolder) {
    std::vector<std::string> looked;
    std::string fallback; // the folder a missing one is reported as
    // An explicit choice is not second-guessed: if it is wrong, say so.
    if (const char* chosen = std::getenv("PAWNFARE_RESOURCES"); chosen && *chosen) {
        if (isFolder(chosen))
            return Bundle(chosen);
        looked.push_back(std::string(chosen) + " (PAWNFARE_RESOURCES)");
        fallback = chosen;
    } else if (!executableFolder.empty()) {
        // A build tree's own output comes first, so that a run there never picks up
        // older installed data.
        const fs::path folder(executableFolder);
        for (const fs::path& candidate :
             {folder / "resources",
              (folder / PAWNFARE_INSTALLED_DATA_FROM_BIN).lexically_normal()}) {
            if (isFolder(candidate.string()))
                return Bundle(candidate.string());
            looked.push_back(candidate.string());
        }
        // A missing folder is reported as the first candidate, the one beside the executable.
        fallback = looked.front();
    }
    std::string where;
    for (const auto& place : looked)
        where += (where.empty() ? "" : ", ") + place;
    std::fprintf(stderr, "pawnfare: resource folder not found (looked in %s)\n", where.c_str());
    // A bundle is returned even when nothing was found, so callers check isValid. With no
    // executable folder and no variable, its path is empty.
    return Bundle(fallback);
}

Bundle::Bundle(std::string resourcePath) : resourcePath_(std::move(resourcePath)) {
    // A lone "/" is kept: "/data//" becomes "/data", while "/" stays "/".
    while (resourcePath_.size() > 1 && resourcePath_.back() == '/')
        resourcePath_.pop_back();
}

Bundle& Bundle::main() {
    auto& slot = mainSlot();
    if (!slot)
        slot = std::make_unique<Bundle>(locateBesideExecutableIn(executableFolder()));
    return *slot;
}

void Bundle::setMainResourcePathForTesting(const std::string& path) {
    mainSlot() = std::make_unique<Bundle>(path);
}

void Bundle::resetMainForTesting() {
    mainSlot().reset();
}

bool Bundle::isValid() const {
    return isFolder(resourcePath_);
}

std::string Bundle::pathByAppending(const std::string& relative) const {
    if (relative.empty())
        return resourcePath_;
    if (resourcePath_.empty())
        return relative;
    // A separator is added only when the relative part lacks one: "res" with "a.png" gives
    // "res/a.png", and "res" with "/a.png" gives "res/a.png" too.
    return resourcePath_ + (relative.front() == '/' ? "" : "/") + relative;
}

std::string Bundle::pathForResource(const std::string& name, const std::string& type) const {
    if (name.empty())
        return {};
    // A leading dot is dropped, so "png" and ".png" both find name.png.
    std::string extension = !type.empty() && type.front() == '.' ? type.substr(1) : type;
    std::string path = pathByAppending(extension.empty() ? name : name + "." + extension);
    std::error_code error;
    return fs::exists(path, error) ? path : std::string();
}

std::vector<std::string> Bundle::pathsForResourcesOfType(const std::string& type) const {
    std::string suffix = "." + (!type.empty() && type.front() == '.' ? type.substr(1) : type);
    std::vector<std::string> paths;
    std::error_code error;
    // A folder that cannot be opened or read yields only the entries found so far, possibly none.
    for (fs::directory_iterator it(resourcePath_, error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().string();
        // The name must be longer than the suffix, so a file named just ".png" is skipped.
        if (name.size() > suffix.size() && name.ends_with(suffix))
            paths.push_back(it->path().string());
    }
    // Paths are sorted by full path, so the order does not depend on how the directory lists them.
    std::sort(paths.begin(), paths.end());
    return paths;
}

const PlistDictionary& Bundle::infoDictionary() const {
    if (!info_) {
        auto contents = PropertyList::readFile(pathByAppending("Info.plist"));
        // A missing file, or one that is not a dictionary, caches an empty dictionary, so the file
        // is not read again.
        info_ = contents && contents->isDictionary() ? contents->dictionary() : PlistDictionary();
    }
    return *info_;
}

std::string Bundle::bundleIdentifier() const {
    auto it = infoDictionary().find("CFBundleIdentifier");
    return it == infoDictionary().end() ? std::string() : it->second.stringValue();
}

std::string Bundle::shortVersion() const {
    auto it = infoDictionary().find("CFBundleShortVersionString");
    return it == infoDictionary().end() ? std::string() : it->second.stringValue();
}

} // namespace pf

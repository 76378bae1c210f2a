/*
 * Loads property lists from bytes or files and saves them as XML. parse sends bytes starting with
 * "bplist00" to the binary reader and everything else to the XML reader; readFile puts readBytes
 * in front, which first waits for this process's pending background writes to the same path.
 * Saving fills a hidden ".NAME.XXXXXX" sibling, syncs it and renames it over the target.
 * removeStaleTemporaryFiles deletes siblings of that same shape that interrupted writes left
 * behind.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/BackgroundFileWriter.h"
#include "platform/foundation/PlistBinaryReader.h"
#include "platform/foundation/PlistXmlReader.h"
#include "platform/foundation/PlistXmlWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace pf::PropertyList {

namespace {

bool isBinary(const std::vector<uint8_t>& bytes) {
    // Fewer than eight bytes can never be binary; only the eight magic characters are compared,
    // not the literal's closing NUL.
    return bytes.size() >= 8 && std::equal(bytes.begin(), bytes.begin() + 8, "bplist00");
}

// Keeps calling write until every byte is out, since one write may take only part; EINTR retries,
// and any other error fails the whole call.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Splits a path into folder and file name: "a.plist" gives (".", "a.plist"), "/a.plist" gives
// ("/", "a.plist"), and "/p/a.plist" gives ("/p", "a.plist").
std::pair<std::string, std::string> splitPath(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Temporary files are hidden siblings: ".NAME." plus six random characters.
std::string temporaryPrefix(const std::string& name) {
    return "." + name + ".";
}

} // namespace

std::optional<PlistValue> parse(const std::vector<uint8_t>& bytes, LeftOut* leftOut) {
    if (leftOut)
        *leftOut = {};
    // Anything else, a byte-order mark before "bplist00" included, is for the XML reader to judge.
    if (isBinary(bytes))
        return PlistBinaryReader::read(bytes, leftOut);
    return PlistXmlReader::read(bytes);
}

std::optional<std::vector<uint8_t>> readBytes(const std::string& path) {
    // What this process saved is what it reads back.
    BackgroundFileWriter::wait(path);
    // Non-blocking, so a FIFO in the file's place cannot hang the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<std::vector<uint8_t>> bytes;
    // Only a regular file yields bytes, so a directory or device leaves the result nullopt; an
    // empty regular file gives an empty vector.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        bytes.emplace();
        uint8_t buffer[16384];
        for (;;) {
            ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            // A read error drops what was already gathered rather than returning part of the file.
            if (got < 0) {
                bytes.reset();
                break;
            }
            if (got == 0)
                break;
            bytes->insert(bytes->end(), buffer, buffer + got);
        }
    }
    ::close(fd);
    return bytes;
}

std::optional<PlistValue> readFile(const std::string& path, LeftOut* leftOut) {
    if (leftOut)
        *leftOut = {};
    auto bytes = readBytes(path);
    if (!bytes)
        return std::nullopt;
    return parse(*bytes, leftOut);
}

std::string toXml(const PlistValue& value) {
    return PlistXml::document(value);
}

bool writeFileAtomically(const std::string& path, const PlistValue& value) {
    std::string xml = toXml(value);
    // Only a null root gives empty XML; the call then fails and the file is left untouched.
    if (xml.empty())
        return false;
    return writeBytesAtomically(path, xml);
}

bool writeBytesAtomically(const std::string& path, const std::string& bytes) {
    auto slash = path.rfind('/');
    std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return false;
    // The temporary file sits in the target's folder so the rename stays within one file system;
    // mkostemp replaces the six X's, and removeStaleTemporaryFiles matches that exact length.
    std::string temporary = folder + "/." + name + ".XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // close runs even when writing failed, so the descriptor is always closed, and a failing close
    // also fails the save.
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself must reach the disk too.
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    // A folder that cannot be opened or synced does not fail the call, because the new file is
    // already in place.
    return true;
}

void removeStaleTemporaryFiles(const std::string& path, double minimumAgeSeconds) {
    namespace fs = std::filesystem;
    auto [folder, name] = splitPath(path);
    const std::string prefix = temporaryPrefix(name);
    const auto now = fs::file_time_type::clock::now();
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string entry = it->path().filename().string();
        // Only names shaped as mkostemp makes them are considered: for "/p/a.plist", ".a.plist."
        // followed by exactly six characters.
        if (entry.size() != prefix.size() + 6 || !entry.starts_with(prefix))
            continue;
        std::error_code ignored;
        auto modified = fs::last_write_time(it->path(), ignored);
        // An entry whose modification time cannot be read is kept.
        if (!ignored && std::chrono::duration<double>(now - modified).count() >= minimumAgeSeconds)
            fs::remove(it->path(), ignored);
    }
}

} // namespace pf::PropertyList

#include "platform/foundation/PropertyList.h"

#include "platform/foundation/BackgroundFileWriter.h"
#include "platform/foundation/PlistBinaryKeys.h"
#include "platform/foundation/PlistIntegers.h"
#include "platform/foundation/PlistXmlWriter.h"
#include "platform/foundation/PropertyListLimits.h"

#include <plist/plist.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace pf::PropertyList {

namespace {

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistHandle = std::unique_ptr<void, PlistDeleter>;

// libplist keeps a date as a double, but its getter cuts it to 32-bit seconds
// (1901 to 2038); its binary form carries the double whole.
double dateSeconds(plist_t node) {
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    std::unique_ptr<char, decltype(&std::free)> owner(bytes, &std::free);
    // "bplist00", the date's marker 0x33, then its big-endian double.
    constexpr uint32_t kMarker = 8;
    if (!bytes || length < kMarker + 9 || static_cast<uint8_t>(bytes[kMarker]) != 0x33)
        return 0.0;
    uint64_t raw = 0;
    for (uint32_t i = 1; i <= 8; ++i)
        raw = raw << 8 | static_cast<uint8_t>(bytes[kMarker + i]);
    double seconds = 0.0;
    std::memcpy(&seconds, &raw, sizeof seconds);
    return seconds;
}

// Turns libplist's tree into values, reading markers back as what they stand for.
class TreeReader {
public:
    TreeReader(const PlistIntegers::Marked* integers, const PlistBinaryKeys::Marked* keys,
               std::vector<DroppedKey>* dropped)
        : integers_(integers), keys_(keys), dropped_(dropped) {}

    std::optional<PlistValue> fromNode(plist_t node, int depth) {
        if (!node || depth > PropertyListLimits::kMaximumDepth)
            return std::nullopt;
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return PlistValue(value != 0);
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            // Negative integers arrive in two's complement.
            return PlistValue(static_cast<int64_t>(value));
        }
        case PLIST_UID: {
            // No integer: the dictionary libplist writes a UID as in XML, and
            // reads such XML back as.
            uint64_t value = 0;
            plist_get_uid_val(node, &value);
            PlistDictionary uid;
            uid.emplace("CF$UID", static_cast<int64_t>(value));
            return std::optional<PlistValue>(std::in_place, std::move(uid));
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return PlistValue(value);
        }
        case PLIST_STRING:
        case PLIST_KEY: {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            std::string value = text ? std::string(text, length) : std::string();
            if (const std::string* whole =
                    keys_ ? PlistBinaryKeys::textForMarker(*keys_, value) : nullptr)
                return PlistValue(*whole); // a key's string used as a value too
            return PlistValue(std::move(value));
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            if (integers_ && bytes) {
                const auto* raw = reinterpret_cast<const uint8_t*>(bytes);
                if (const PlistValue* integer =
                        PlistIntegers::valueForMarker(*integers_, raw, length))
                    return *integer;
            }
            PlistData data;
            if (bytes)
                data.assign(reinterpret_cast<const uint8_t*>(bytes),
                            reinterpret_cast<const uint8_t*>(bytes) + length);
            return PlistValue::data(std::move(data));
        }
        case PLIST_DATE:
            return PlistValue::date(dateSeconds(node));
        case PLIST_ARRAY: {
            PlistArray array;
            uint32_t count = plist_array_get_size(node);
            array.reserve(count);
            for (uint32_t i = 0; i < count; ++i) {
                auto element = fromNode(plist_array_get_item(node, i), depth + 1);
                if (!element)
                    return std::nullopt;
                array.push_back(std::move(*element));
            }
            return PlistValue(std::move(array));
        }
        case PLIST_DICT:
            return dictionaryFromNode(node, depth);
        default:
            return std::nullopt;
        }
    }

private:
    std::optional<PlistValue> dictionaryFromNode(plist_t node, int depth) {
        PlistDictionary dictionary;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        std::unique_ptr<void, decltype(&std::free)> iteratorOwner(iterator, &std::free);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iterator, &key, &item);
            if (!key)
                break;
            std::unique_ptr<char, decltype(&std::free)> keyOwner(key, &std::free);
            // A key with a NUL inside is no other key, and XML cannot hold it.
            if (const std::string* whole =
                    keys_ ? PlistBinaryKeys::textForMarker(*keys_, key) : nullptr) {
                if (dropped_) {
                    DroppedKey drop{path_};
                    drop.path.push_back(*whole);
                    dropped_->push_back(std::move(drop));
                }
                continue;
            }
            path_.emplace_back(key);
            auto element = fromNode(item, depth + 1);
            path_.pop_back();
            if (!element)
                return std::nullopt;
            dictionary.insert_or_assign(std::string(key), std::move(*element));
        }
        return std::optional<PlistValue>(std::in_place, std::move(dictionary));
    }

    const PlistIntegers::Marked* integers_;
    const PlistBinaryKeys::Marked* keys_;
    std::vector<DroppedKey>* dropped_;
    std::vector<std::string> path_; // the keys down to the dictionary being read
};

bool isBinary(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 8 && std::equal(bytes.begin(), bytes.begin() + 8, "bplist00");
}

// Editors put one before XML; libplist refuses it, other readers skip it.
constexpr uint8_t kByteOrderMark[] = {0xEF, 0xBB, 0xBF};

bool startsWithByteOrderMark(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 3 &&
           std::equal(std::begin(kByteOrderMark), std::end(kByteOrderMark), bytes.begin());
}

std::optional<PlistValue> parseWithoutMark(const std::vector<uint8_t>& bytes,
                                           std::vector<DroppedKey>* dropped) {
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    const bool binary = isBinary(bytes);
    const std::optional<PlistIntegers::Marked> integers =
        binary ? PlistIntegers::markBinary(bytes) : PlistIntegers::markXml(bytes);
    const std::vector<uint8_t>& withIntegers = integers ? integers->bytes : bytes;
    const std::optional<PlistBinaryKeys::Marked> keys =
        binary ? PlistBinaryKeys::markBinary(withIntegers) : std::nullopt;
    const std::vector<uint8_t>& text = keys ? keys->bytes : withIntegers;
    if (text.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    if (binary ? !PropertyListLimits::binaryWithinLimits(text)
               : !PropertyListLimits::xmlWithinLimits(text))
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(text.data()),
                      static_cast<uint32_t>(text.size()), &root);
    PlistHandle owner(root);
    std::vector<DroppedKey> droppedHere;
    std::optional<PlistValue> value =
        TreeReader(integers ? &*integers : nullptr, keys ? &*keys : nullptr, &droppedHere)
            .fromNode(root, 0);
    if (value && dropped)
        *dropped = std::move(droppedHere);
    return value;
}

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

std::optional<PlistValue> parse(const std::vector<uint8_t>& bytes,
                                std::vector<DroppedKey>* dropped) {
    if (dropped)
        dropped->clear();
    if (!startsWithByteOrderMark(bytes))
        return parseWithoutMark(bytes, dropped);
    // A binary list has none: the mark only ever comes before XML.
    const std::vector<uint8_t> withoutMark(bytes.begin() + 3, bytes.end());
    if (isBinary(withoutMark))
        return std::nullopt;
    return parseWithoutMark(withoutMark, dropped);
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
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        bytes.emplace();
        uint8_t buffer[16384];
        for (;;) {
            ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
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

std::optional<PlistValue> readFile(const std::string& path, std::vector<DroppedKey>* dropped) {
    if (dropped)
        dropped->clear();
    auto bytes = readBytes(path);
    if (!bytes)
        return std::nullopt;
    return parse(*bytes, dropped);
}

std::string toXml(const PlistValue& value) {
    return PlistXml::document(value);
}

bool writeFileAtomically(const std::string& path, const PlistValue& value) {
    std::string xml = toXml(value);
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
    std::string temporary = folder + "/." + name + ".XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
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
        if (entry.size() != prefix.size() + 6 || !entry.starts_with(prefix))
            continue;
        std::error_code ignored;
        auto modified = fs::last_write_time(it->path(), ignored);
        if (!ignored && std::chrono::duration<double>(now - modified).count() >= minimumAgeSeconds)
            fs::remove(it->path(), ignored);
    }
}

} // namespace pf::PropertyList

/*
 * Keeps settings in memory, backed by a property-list file that is written in the background.
 * Construction registers the preferred languages as a default, then loads the file: an unreadable
 * file turns saving off, and a damaged one is moved aside. Each stored value keeps its own XML
 * lines, a key line followed by value lines. Setters rebuild those lines and record the entry in
 * changed_, or the key in removed_. markChanged then asks the main RunLoop to call synchronize at
 * the end of a pass. synchronize hands the shared dictionary text to BackgroundFileWriter with
 * publishChanges, which copies the pending XML into it. Reads look at stored values first, then
 * registered defaults.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/PlistXmlWriter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Utf8.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pf {

namespace {

// This is created empty on first call. standard() fills it lazily and resetStandardForTesting
// empties it.
std::unique_ptr<UserDefaults>& standardSlot() {
    static std::unique_ptr<UserDefaults> defaults;
    return defaults;
}

// HOME is used when set and non-empty, then the password entry's folder, and finally the current
// directory.
std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return ".";
}

// The time is in UTC, in the compact form year, month, day, 'T', hour, minute, second, 'Z', which
// fits the 32-byte buffer.
std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &parts);
    return buffer;
}

// A free name for the unreadable file, next to it.
std::string asideName(const std::string& path) {
    std::string base = path + ".corrupt-" + timestamp();
    std::string candidate = base;
    std::error_code error;
    // Tries base, then base-2 up to base-999. An existence check that fails counts as free, and
    // once every name exists the last candidate is returned anyway.
    for (int n = 2; std::filesystem::exists(candidate, error) && n < 1000; ++n)
        candidate = base + "-" + std::to_string(n);
    return candidate;
}

// Only strings and dictionary keys are checked, at any depth; numbers, dates and other leaf types
// always pass.
bool holdsOnlyXmlText(const PlistValue& value) {
    switch (value.type()) {
    case PlistType::String:
        return isXmlText(value.text());
    case PlistType::Array:
        for (const auto& element : value.array())
            if (!holdsOnlyXmlText(element))
                return false;
        return true;
    case PlistType::Dictionary:
        for (const auto& [key, member] : value.dictionary())
            if (!isXmlText(key) || !holdsOnlyXmlText(member))
                return false;
        return true;
    default:
        return true;
    }
}

// The key as a person can read it on a terminal.
std::string printableKey(const std::string& key) {
    std::string shown;
    // Ill-formed UTF-8 is repaired first, then each byte below 0x20 is shown as '?'.
    for (char c : repairedUtf8(key))
        shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    return shown;
}

// The same, with a NUL shown as such: it is why the text was left out.
std::string printableLeftOut(const std::string& key) {
    std::string shown;
    size_t from = 0;
    // The key "a", NUL, "b" is shown as a\0b.
    for (size_t nul = key.find('\0'); nul != std::string::npos; nul = key.find('\0', from)) {
        shown += printableKey(key.substr(from, nul - from)) + "\\0";
        from = nul + 1;
    }
    return shown + printableKey(key.substr(from));
}

// Where a left-out key or string stood, innermost last.
std::string placeOf(const std::vector<std::string>& where) {
    std::string place;
    // Walks from the end, so where = {"A", "B"} reads inside "B" inside the setting "A".
    for (size_t i = where.size(); i-- > 0;)
        place += (i == 0 ? " inside the setting \"" : " inside \"") + printableKey(where[i]) + "\"";
    return place;
}

// A line for each of the first few, then one count: a file may hold millions.
void reportLeftOut(const std::string& path, const PropertyList::LeftOut& leftOut) {
    for (const auto& item : leftOut.first) {
        const char* why = item.isKey ? "a key with a NUL inside is no other key, and a settings "
                                       "file cannot store it"
                                     : "a settings file cannot store a string with a NUL inside";
        std::fprintf(stderr, "pawnfare: settings file %s: left out %s\"%s\"%s: %s\n", path.c_str(),
                     item.isKey ? "" : "the string ", printableLeftOut(item.text).c_str(),
                     placeOf(item.where).c_str(), why);
    }
    // Only the first entries get a line each; the rest are reported as one count.
    if (leftOut.count > leftOut.first.size())
        std::fprintf(stderr,
                     "pawnfare: settings file %s: left out %zu more keys and strings with a NUL "
                     "inside\n",
                     path.c_str(), leftOut.count - leftOut.first.size());
}

} // namespace

namespace {

uint64_t nextChangeStamp() {
    // This counter is shared by every instance, so each construction and each change gets a stamp
    // no earlier one had.
    static std::atomic<uint64_t> stamps{0};
    return ++stamps;
}

} // namespace

UserDefaults::UserDefaults(std::string path)
    : path_(std::move(path)), changeStamp_(nextChangeStamp()),
      text_(std::make_shared<PlistDictionaryText>()) {
    PlistArray languages;
    for (auto& language : Locale::preferredLanguages())
        languages.emplace_back(std::move(language));
    // This is only a registered default, so a value stored under the same key wins in
    // objectForKey.
    registered_["AppleLanguages"] = PlistValue(std::move(languages));
    load();
}

UserDefaults::~UserDefaults() {
    waitUntilSaved();
}

UserDefaults& UserDefaults::standard() {
    auto& slot = standardSlot();
    if (!slot)
        slot = std::make_unique<UserDefaults>(standardPath());
    return *slot;
}

void UserDefaults::resetStandardForTesting() {
    standardSlot().reset();
}

std::string UserDefaults::standardPath() {
    std::string config;
    // Relative values are invalid and ignored, as the XDG rules say.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        config = xdg;
    else
        config = homeFolder() + "/.config";
    return config + "/pawnfare/defaults.plist";
}

void UserDefaults::load() {
    // Left by a save that was cut short; the file itself is whole either way.
    PropertyList::removeStaleTemporaryFiles(path_, 60.0);
    // A file we cannot read is not ours to replace: keep it and save nothing.
    auto refuse = [this](const char* reason) {
        // With savingDisabled_ set, noteChanged and removeObjectForKey record nothing, so no write
        // ever replaces the file.
        savingDisabled_ = true;
        std::fprintf(stderr,
                     "pawnfare: cannot read settings file %s (%s); starting with empty settings "
                     "that will not be saved\n",
                     path_.c_str(), reason);
    };
    struct stat info {};
    // A missing file (ENOENT) means a first run: settings start empty and saving stays on.
    if (::stat(path_.c_str(), &info) != 0) {
        if (errno != ENOENT)
            refuse(std::strerror(errno));
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        refuse("not a regular file");
        return;
    }
    // Opening first shows that a permission failure is a refusal, not damage; the descriptor is
    // closed straight away.
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        refuse(std::strerror(errno));
        return;
    }
    ::close(fd);
    PropertyList::LeftOut leftOut;
    auto contents = PropertyList::readFile(path_, &leftOut);
    // A file that parses but whose root is not a dictionary falls through and counts as damaged.
    if (contents && contents->isDictionary()) {
        reportLeftOut(path_, leftOut);
        // Keys whose value was dropped on reading are remembered, so valueWasLeftOut can tell them
        // from keys that were never set.
        for (std::string& key : leftOut.rootKeysWithoutValue)
            if (!contents->find(key))
                leftOutValues_.insert(std::move(key));
        // text_ is not handed over yet: no lock is needed.
        for (auto& [key, value] : *contents->mutableDictionary()) {
            // Keys read from the file keep their own isXmlText result; setObject refuses to change
            // a key whose name fails it.
            Stored& stored = newStored(key, isXmlText(key)).second;
            stored.setValue(std::move(value));
            // published points into text_'s member, so publishChanges can later overwrite that
            // member's text in place.
            stored.published = &text_->member(key);
            *stored.published = stored.xml;
        }
        return;
    }
    // Keep the damaged file for the user to inspect instead of overwriting it.
    std::string aside = asideName(path_);
    if (::rename(path_.c_str(), aside.c_str()) == 0)
        std::fprintf(stderr,
                     "pawnfare: settings file %s is damaged; moved it to %s and started with empty "
                     "settings\n",
                     path_.c_str(), aside.c_str());
    else
        std::fprintf(stderr,
                     "pawnfare: settings file %s is damaged and could not be moved aside (%s); "
                     "started with empty settings\n",
                     path_.c_str(), std::strerror(errno));
}

UserDefaults::Entry& UserDefaults::newStored(const std::string& key, bool keyIsXmlText) {
    // try_emplace returns the existing entry for a key already present. keyLineLength marks where
    // the value lines begin in xml.
    Entry& entry = *values_.try_emplace(key).first;
    Stored& stored = entry.second;
    PlistXml::appendKey(stored.xml, key, 1);
    stored.keyLineLength = stored.xml.size();
    stored.keyIsXmlText = keyIsXmlText;
    return entry;
}

// The key's line stays; only the value's lines are laid out again.
void UserDefaults::Stored::setValue(PlistValue newValue) {
    value = std::move(newValue);
    // Cutting xml back to the key line drops the old value's lines.
    xml.resize(keyLineLength);
    PlistXml::appendValue(xml, value, 1);
}

PlistDictionary UserDefaults::storedValues() const {
    PlistDictionary values;
    for (const auto& [key, stored] : values_)
        values.emplace(key, stored.value);
    return values;
}

const PlistValue* UserDefaults::storedObjectForKey(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second.value;
}

bool UserDefaults::valueWasLeftOut(const std::string& key) const {
    return leftOutValues_.contains(key);
}

const PlistValue* UserDefaults::objectForKey(const std::string& key) const {
    if (auto it = values_.find(key); it != values_.end())
        return &it->second.value;
    if (auto it = registered_.find(key); it != registered_.end())
        return &it->second;
    return nullptr;
}

bool UserDefaults::boolForKey(const std::string& key) const {
    const PlistValue* value = objectForKey(key);
    return value && value->boolValue();
}

int64_t UserDefaults::integerForKey(const std::string& key) const {
    const PlistValue* value = objectForKey(key);
    return value ? value->integerValue() : 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
    const PlistValue* value = objectForKey(key);
    return value ? value->doubleValue() : 0.0;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    const PlistValue* value = objectForKey(key);
    // A number is also handed out as its string form.
    if (!value || !(value->isString() || value->isNumber()))
        return std::nullopt;
    return value->stringValue();
}

const PlistArray* UserDefaults::arrayForKey(const std::string& key) const {
    const PlistValue* value = objectForKey(key);
    return value && value->isArray() ? &value->array() : nullptr;
}

const PlistDictionary* UserDefaults::dictionaryForKey(const std::string& key) const {
    const PlistValue* value = objectForKey(key);
    return value && value->isDictionary() ? &value->dictionary() : nullptr;
}

void UserDefaults::setObject(PlistValue value, const std::string& key) {
    // Setting a null value removes the key.
    if (value.isNull()) {
        removeObjectForKey(key);
        return;
    }
    auto it = values_.find(key);
    const bool present = it != values_.end();
    // An equal value changes nothing and schedules no write.
    if (present && it->second.value == value)
        return;
    // Such text would make the file unreadable to every property-list reader.
    const bool keyIsXmlText = present ? it->second.keyIsXmlText : isXmlText(key);
    if (!keyIsXmlText || !holdsOnlyXmlText(value)) {
        std::fprintf(stderr,
                     "pawnfare: settings key \"%s\" not changed: its %s holds text a settings "
                     "file cannot store (ill-formed UTF-8 or a control character)\n",
                     printableKey(key).c_str(), keyIsXmlText ? "value" : "name");
        return;
    }
    // A new key is created with true, since the check above passed.
    Entry& entry = present ? *it : newStored(key, true);
    // An explicit set means the key's value is no longer the one that was left out.
    leftOutValues_.erase(key);
    entry.second.setValue(std::move(value));
    noteChanged(entry);
    markChanged();
}

void UserDefaults::setBool(bool value, const std::string& key) {
    setObject(PlistValue(value), key);
}

void UserDefaults::setInteger(int64_t value, const std::string& key) {
    setObject(PlistValue(value), key);
}

void UserDefaults::setDouble(double value, const std::string& key) {
    setObject(PlistValue(value), key);
}

void UserDefaults::setString(std::string value, const std::string& key) {
    setObject(PlistValue(std::move(value)), key);
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    leftOutValues_.erase(key);
    auto it = values_.find(key);
    if (it == values_.end())
        return;
    // changed_ holds pointers into values_, so the entry's pointer is taken out before the entry
    // is erased.
    if (it->second.changed)
        changed_.erase(std::find(changed_.begin(), changed_.end(), &*it));
    // Like noteChanged, a removal is recorded only while saving is on.
    if (!savingDisabled_)
        removed_.push_back(key);
    values_.erase(it);
    markChanged();
}

void UserDefaults::registerDefaults(const PlistDictionary& defaults) {
    // A later registration replaces an earlier one. registered_ is only read and never published
    // to the file.
    for (const auto& [key, value] : defaults)
        registered_.insert_or_assign(key, value);
}

void UserDefaults::noteChanged(Entry& entry) {
    // Nothing is written while saving is off.
    if (entry.second.changed || savingDisabled_)
        return;
    // The flag keeps an entry from appearing twice in changed_.
    entry.second.changed = true;
    changed_.push_back(&entry);
}

// If a key is removed and then set again, it is a new entry with no published pointer. The removal
// deletes its old member, and the loop below creates a fresh one.
void UserDefaults::publishChanges() {
    // Removals first: a key removed and then set again is in both lists.
    for (const std::string& key : removed_)
        text_->remove(key);
    removed_.clear();
    for (Entry* entry : changed_) {
        Stored& stored = entry->second;
        // The first publication of a key creates its member in text_.
        if (!stored.published)
            stored.published = &text_->member(entry->first);
        *stored.published = stored.xml;
        stored.changed = false;
    }
    changed_.clear();
}

// One end-of-pass observer is kept per loop. If the main loop was exchanged, its identity differs
// and a new observer is added.
void UserDefaults::markChanged() {
    dirty_ = true;
    changeStamp_ = nextChangeStamp();
    RunLoop& loop = RunLoop::main();
    if (writeScheduled_ && scheduledLoop_ == loop.identity())
        return;
    writeScheduled_ = true;
    scheduledLoop_ = loop.identity();
    endOfPassToken_ = loop.addEndOfPassObserver([this] {
        writeScheduled_ = false;
        // Moving the token into a local drops it when this call returns, which removes the
        // observer, so it fires once per scheduling.
        auto token = std::move(endOfPassToken_);
        synchronize();
    });
    // Outside a pass, make sure one runs soon so the change is written.
    if (!loop.isRunningPass())
        loop.performAfter(0, [] {});
}

// A sequence already seen only repeats its result, without logging it again. A new failure sets
// dirty_, so the next synchronize submits again.
bool UserDefaults::noteOutcome(const BackgroundFileWriter::Outcome& outcome) {
    if (outcome.sequence == outcomesSeen_)
        return outcome.ok;
    outcomesSeen_ = outcome.sequence;
    if (outcome.ok) {
        writeFailureReported_ = false;
        return true;
    }
    // Once per run of failures, not on every change.
    if (!writeFailureReported_)
        std::fprintf(stderr, "pawnfare: cannot write settings file %s (%s)\n", path_.c_str(),
                     std::strerror(outcome.error));
    writeFailureReported_ = true;
    dirty_ = true; // tried again at the next synchronize
    return false;
}

// The result is that of the last finished write, not of the one submitted now. With saving off, it
// is true only while nothing has changed.
bool UserDefaults::synchronize() {
    if (savingDisabled_)
        return !dirty_;
    const bool lastWriteOk = noteOutcome(BackgroundFileWriter::lastOutcome(path_));
    if (!dirty_)
        return lastWriteOk;
    // The writer joins the members when it gets to the file; here only the
    // changed ones are handed over.
    BackgroundFileWriter::submit(path_, text_, [this] { publishChanges(); });
    // A change made after this point sets dirty_ again, through markChanged.
    dirty_ = false;
    return lastWriteOk;
}

// Submits any pending change, waits for the writer on this path, and returns that outcome; the
// destructor relies on this wait.
bool UserDefaults::waitUntilSaved() {
    if (savingDisabled_)
        return !dirty_;
    synchronize();
    return noteOutcome(BackgroundFileWriter::wait(path_));
}

} // namespace pf

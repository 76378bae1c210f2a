#pragma once

#include "platform/foundation/BackgroundFileWriter.h"
#include "platform/foundation/PlistDictionaryText.h"
#include "platform/foundation/PlistValue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pf {

// The program's settings and saved game: one XML property list at
// $XDG_CONFIG_HOME/pawnfare/defaults.plist. Changes are written once at the
// end of the current run-loop pass, and atomically, by a writer thread: the
// caller only lays out the text. Strings that a property-list file cannot hold
// are refused. Main thread only.
class UserDefaults {
public:
    explicit UserDefaults(std::string path);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    static UserDefaults& standard();
    // Writes pending changes, then forgets the instance: the next standard()
    // reads the XDG path again.
    static void resetStandardForTesting();
    // $XDG_CONFIG_HOME/pawnfare/defaults.plist, ~/.config/... when unset.
    static std::string standardPath();

    const std::string& path() const { return path_; }

    // Stored value, else registered default; nullptr when neither. Valid until the next change.
    const PlistValue* objectForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    // Strings as they are, numbers formatted; nothing for other types.
    std::optional<std::string> stringForKey(const std::string& key) const;
    const PlistArray* arrayForKey(const std::string& key) const;
    const PlistDictionary* dictionaryForKey(const std::string& key) const;

    // A value (or key) with text that is not well-formed UTF-8 or holds a
    // character XML forbids (C0 controls but tab, LF and CR; U+FFFE, U+FFFF) is
    // refused with a line on stderr, and the stored value is left as it was.
    void setObject(PlistValue value, const std::string& key);
    void setBool(bool value, const std::string& key);
    void setInteger(int64_t value, const std::string& key);
    void setDouble(double value, const std::string& key);
    void setString(std::string value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    // Values answered for keys that were never set; never written to the file.
    // "AppleLanguages" is registered from the locale.
    void registerDefaults(const PlistDictionary& defaults);

    // Hands the contents to the writer thread now if anything changed and
    // returns at once; false when the newest finished write failed (it is
    // tried again, and reported once on stderr), or when the existing file
    // could not be read (it is then left alone for the user). Within this
    // process, PropertyList reads of the file wait for the writes handed over.
    bool synchronize();
    // synchronize(), then waits until the contents are on disk; false when they are not.
    bool waitUntilSaved();
    // A copy of the stored values (not the registered ones).
    PlistDictionary storedValues() const;
    // The stored value alone (not a registered one); nullptr when none. Valid until the next
    // change.
    const PlistValue* storedObjectForKey(const std::string& key) const;
    // Whether the file held a value under `key` that no settings file can
    // store (a string with a NUL inside, from a binary list), so that it was
    // left out on reading; false again once the key is set or removed.
    bool valueWasLeftOut(const std::string& key) const;
    // Changes with every change of the stored values and differs between
    // instances: while it reads the same, nothing was stored or removed since.
    uint64_t changeStamp() const { return changeStamp_; }

private:
    struct Stored {
        PlistValue value;
        std::string xml; // its lines in the file: the "<key>" line, then the value's
        size_t keyLineLength = 0;
        std::string* published = nullptr; // its lines in text_, once there
        bool keyIsXmlText = false;        // checked once: a key read from a file may not be
        bool changed = false;             // waits in changed_ for the next synchronize

        void setValue(PlistValue newValue);
    };
    // Hashed: the file's key order is text_'s; elements stay put when it grows.
    using StoredValues = std::unordered_map<std::string, Stored>;
    using Entry = StoredValues::value_type;

    void load();
    // A stored key with its "<key>" line laid out, and no value yet.
    Entry& newStored(const std::string& key, bool keyIsXmlText);
    void noteChanged(Entry& entry);
    // Brings text_ up to date; runs under the writer's lock.
    void publishChanges();
    void markChanged();
    // Notes a write's outcome once: a new failure is reported and retried.
    bool noteOutcome(const BackgroundFileWriter::Outcome& outcome);

    std::string path_;
    StoredValues values_;
    PlistDictionary registered_;
    bool dirty_ = false;
    bool writeScheduled_ = false;
    bool writeFailureReported_ = false;
    bool savingDisabled_ = false; // the file is there but could not be read
    uint64_t scheduledLoop_ = 0;
    uint64_t outcomesSeen_ = 0;
    uint64_t changeStamp_;
    // The file's text as the writer thread lays it out: a synchronize hands
    // over only the members that changed since the last one.
    std::shared_ptr<PlistDictionaryText> text_;
    std::vector<Entry*> changed_;
    std::vector<std::string> removed_;
    std::unordered_set<std::string> leftOutValues_;
    std::shared_ptr<void> endOfPassToken_;
};

} // namespace pf

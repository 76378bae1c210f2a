#pragma once

#include "platform/foundation/PlistValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace pf {

// The program's settings and saved game: one XML property list at
// $XDG_CONFIG_HOME/pawnfare/defaults.plist. Changes are written once at the
// end of the current run-loop pass, and atomically. Main thread only.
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

    void setObject(PlistValue value, const std::string& key);
    void setBool(bool value, const std::string& key);
    void setInteger(int64_t value, const std::string& key);
    void setDouble(double value, const std::string& key);
    void setString(std::string value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    // Values answered for keys that were never set; never written to the file.
    // "AppleLanguages" is registered from the locale.
    void registerDefaults(const PlistDictionary& defaults);

    // Writes now if anything changed; false when the write failed, or when the
    // existing file could not be read (it is then left alone for the user).
    bool synchronize();
    const PlistDictionary& storedValues() const { return values_; }

private:
    void load();
    void markChanged();

    std::string path_;
    PlistDictionary values_;
    PlistDictionary registered_;
    bool dirty_ = false;
    bool writeScheduled_ = false;
    bool writeFailureReported_ = false;
    bool savingDisabled_ = false; // the file is there but could not be read
    uint64_t scheduledLoop_ = 0;
    std::shared_ptr<void> endOfPassToken_;
};

} // namespace pf

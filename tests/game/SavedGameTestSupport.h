#pragma once

#include "game/rules/SavedRecord.h"
#include "platform/foundation/PlistValue.h"
#include "platform/ui/Window.h"
#include "tests/game/BoardTestSupport.h"
#include "tests/game/SampleSavedRecords.h"
#include "tests/support/BinaryPlistBuilder.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The values as a binary list, as another program would leave the defaults
// file: keys in `uids` hold a UID instead, and `extra` adds integers under
// keys no XML can hold.
std::vector<uint8_t> binaryListOf(const pf::PlistDictionary& values,
                                  const std::map<std::string, uint32_t>& uids = {},
                                  const std::vector<std::pair<std::string, int64_t>>& extra = {});

// A bool, integer or string value as an object of `list`.
size_t binaryObjectOf(pf::test::BinaryPlistBuilder& list, const pf::PlistValue& value);

// The same, with members that `more` lays out in the list (key and value objects).
using BinaryMembers = std::vector<std::pair<size_t, size_t>>;
std::vector<uint8_t> binaryListOf(
    const pf::PlistDictionary& values,
    const std::function<void(pf::test::BinaryPlistBuilder& list, BinaryMembers& members)>& more);

// The board in a key window, so that the resume question can show, with helpers
// to store records (such as the sample ones) and read the defaults file as it is on disk.
class SavedGameTest : public BoardTest {
protected:
    SavedGameTest();
    ~SavedGameTest() override;

    // Builds the board in a window; the first appearance has not happened yet.
    PawnfareViewController& buildInWindow();
    // The first appearance of a board that has run before.
    void appear();
    // The first appearance refuses the stored record with this reason, in one line on
    // stderr: nothing is asked, the removal is on disk at once and nothing of the record
    // is applied.
    void expectRefusedOnAppearing(const std::string& failure);

    // Stores the record's keys and "runAlready", and writes the file.
    void storeRecord(const SavedRecord& record);
    void storeValue(const std::string& key, pf::PlistValue value);
    // Writes one value straight into the defaults file, as a hand edit would, and
    // has the defaults read the file again.
    void editFile(const std::string& key, pf::PlistValue value);
    // Puts a value's XML in the file as it stands: our own writer cannot produce
    // text XML cannot hold or an integer beyond 64 bits, a hostile file can.
    void editFileRawValue(const std::string& key, const std::string& xml);

    // Writes the defaults file as it stands in bytes, and has the defaults read it again.
    void writeFile(const std::vector<uint8_t>& bytes);

    // The defaults file read from disk now; nothing when absent or unreadable.
    std::optional<pf::PlistValue> fileOnDisk() const;
    bool fileHasKey(const std::string& key) const;

    std::shared_ptr<pf::Window> window;
};

/*
 * Support for saved-game tests: a fixture that resets shared alert and application state, hosts a
 * PawnfareViewController in a window, and alters the defaults file at xdg.defaultsPath() through
 * the defaults API, a parsed rewrite, raw bytes or spliced XML. Every helper that changes the file
 * directly ends with resetStandardForTesting, so the next defaults access loads the edited file.
 * The free functions build binary property lists from a dictionary plus extra UID or integer
 * members.
 */
#include "tests/game/SavedGameTestSupport.h"

#include "game/board/PlayerRecord.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/Application.h"
#include "tests/support/AlertHarness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

// Shared presenter and application state are reset first, so nothing from an earlier test carries
// into this one.
SavedGameTest::SavedGameTest() {
    pf::AlertPresenter::resetSharedForTesting();
    pf::Application::resetSharedForTesting();
}

// The window's root view controller is cleared before the window is dropped, and the application
// is reset only after that.
SavedGameTest::~SavedGameTest() {
    pf::AlertController::setAvailableForTesting(true);
    pf::AlertPresenter::resetSharedForTesting();
    if (window) {
        window->setRootViewController(nullptr);
        window.reset();
    }
    pf::Application::resetSharedForTesting();
}

// Must run before appear or expectRefusedOnAppearing, which both dereference controller.
PawnfareViewController& SavedGameTest::buildInWindow() {
    controller = std::make_shared<PawnfareViewController>();
    window = std::make_shared<pf::Window>();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    harness.setRoot(window);
    return *controller;
}

void SavedGameTest::appear() {
    controller->viewDidAppear(true);
}

// Stderr is captured around the appearance; the record must be refused silently with exactly one
// message, removed from the file at once, and leave the game in setup with player 1 inactive.
void SavedGameTest::expectRefusedOnAppearing(const std::string& failure) {
    testing::internal::CaptureStderr();
    appear();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(pf::test::isShowingAlert());
    EXPECT_EQ(err, "pawnfare: saved game discarded: " + failure + "\n");
    EXPECT_FALSE(fileHasKey("gameState")) << "the removal is written at once";
    EXPECT_EQ(controller->getGameState(), GameStateSetup);
    EXPECT_FALSE(controller->player(1)->isActive) << "nothing of the record is applied";
}

// runAlready is set to true first. MalformedInteger and Other entries write nothing, so those keys
// are absent from the defaults.
void SavedGameTest::storeRecord(const SavedRecord& record) {
    pf::UserDefaults& defaults = pf::UserDefaults::standard();
    defaults.setBool(true, "runAlready");
    for (const auto& [key, value] : savedRecordValues(record)) {
        switch (value.type) {
        case SavedValue::Type::Bool:
            defaults.setBool(value.boolean, key);
            break;
        case SavedValue::Type::Integer:
            defaults.setInteger(value.integer, key);
            break;
        case SavedValue::Type::String:
            defaults.setString(value.text, key);
            break;
        case SavedValue::Type::MalformedInteger:
        case SavedValue::Type::Other:
            break;
        }
    }
    defaults.synchronize();
}

void SavedGameTest::storeValue(const std::string& key, pf::PlistValue value) {
    pf::UserDefaults& defaults = pf::UserDefaults::standard();
    defaults.setObject(std::move(value), key);
    defaults.synchronize();
}

// The file must already exist as a dictionary; on failure ASSERT returns from this helper only.
// The given key is added or replaced, and the file is rewritten atomically.
void SavedGameTest::editFile(const std::string& key, pf::PlistValue value) {
    std::optional<pf::PlistValue> file = fileOnDisk();
    ASSERT_TRUE(file && file->isDictionary());
    pf::PlistDictionary entries = file->dictionary();
    entries[key] = std::move(value);
    ASSERT_TRUE(pf::PropertyList::writeFileAtomically(xdg.defaultsPath(), pf::PlistValue(entries)));
    pf::UserDefaults::resetStandardForTesting();
}

// The whole file is truncated and replaced with exactly these bytes.
void SavedGameTest::writeFile(const std::vector<uint8_t>& bytes) {
    std::ofstream out(xdg.defaultsPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    out.close();
    ASSERT_TRUE(out.good());
    pf::UserDefaults::resetStandardForTesting();
}

// A marker string is stored through editFile, then its serialized element is replaced by the
// caller's XML, so values the writer would not produce can be placed in the file. The marker must
// appear in the text exactly as `<string>…</string>`, or the assertion fails.
void SavedGameTest::editFileRawValue(const std::string& key, const std::string& xml) {
    const std::string marker = "<string>raw-value-marker-0d1f</string>";
    editFile(key, pf::PlistValue(std::string("raw-value-marker-0d1f")));
    std::ifstream in(xdg.defaultsPath(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find(marker);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, marker.size(), xml);
    std::ofstream out(xdg.defaultsPath(), std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    ASSERT_TRUE(out.good());
    pf::UserDefaults::resetStandardForTesting();
}

std::optional<pf::PlistValue> SavedGameTest::fileOnDisk() const {
    return pf::PropertyList::readFile(xdg.defaultsPath());
}

// An unreadable or missing file counts as not having the key.
bool SavedGameTest::fileHasKey(const std::string& key) const {
    std::optional<pf::PlistValue> file = fileOnDisk();
    return file && file->find(key) != nullptr;
}

// A value that is not a bool, integer or string records a failure but is still written through
// text().
size_t binaryObjectOf(pf::test::BinaryPlistBuilder& list, const pf::PlistValue& value) {
    if (value.isBool()) {
        return list.boolean(value.boolValue());
    }
    if (value.isInteger()) {
        return list.integer(value.integerValue());
    }
    if (!value.isString()) {
        ADD_FAILURE() << "a value of a type this helper does not write";
    }
    return list.ascii(value.text());
}

// Members follow the dictionary's key order, then whatever `more` appends, and the dictionary
// becomes the root object.
std::vector<uint8_t> binaryListOf(
    const pf::PlistDictionary& values,
    const std::function<void(pf::test::BinaryPlistBuilder& list, BinaryMembers& members)>& more) {
    pf::test::BinaryPlistBuilder list;
    BinaryMembers members;
    for (const auto& [key, value] : values) {
        members.emplace_back(list.ascii(key), binaryObjectOf(list, value));
    }
    more(list, members);
    return list.build(list.dictionary(members));
}

// Keys in uids are dropped from the plain values, so each appears once as a UID. Keys in extra are
// not dropped, so a key present in both values and extra yields two members.
std::vector<uint8_t> binaryListOf(const pf::PlistDictionary& values,
                                  const std::map<std::string, uint32_t>& uids,
                                  const std::vector<std::pair<std::string, int64_t>>& extra) {
    pf::PlistDictionary plain = values;
    for (const auto& [key, uid] : uids) {
        plain.erase(key);
    }
    return binaryListOf(plain, [&](pf::test::BinaryPlistBuilder& list, BinaryMembers& members) {
        for (const auto& [key, uid] : uids) {
            members.emplace_back(list.ascii(key), list.uid(uid));
        }
        for (const auto& [key, value] : extra) {
            members.emplace_back(list.ascii(key), list.integer(value));
        }
    });
}

#include "tests/game/SavedGameTestSupport.h"

#include "game/board/PlayerRecord.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/Application.h"
#include "tests/support/AlertHarness.h"
#include "tests/support/BinaryPlistBuilder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

SavedGameTest::SavedGameTest() {
    pf::AlertPresenter::resetSharedForTesting();
    pf::Application::resetSharedForTesting();
}

SavedGameTest::~SavedGameTest() {
    pf::AlertController::setAvailableForTesting(true);
    pf::AlertPresenter::resetSharedForTesting();
    if (window) {
        window->setRootViewController(nullptr);
        window.reset();
    }
    pf::Application::resetSharedForTesting();
}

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

void SavedGameTest::editFile(const std::string& key, pf::PlistValue value) {
    std::optional<pf::PlistValue> file = fileOnDisk();
    ASSERT_TRUE(file && file->isDictionary());
    pf::PlistDictionary entries = file->dictionary();
    entries[key] = std::move(value);
    ASSERT_TRUE(pf::PropertyList::writeFileAtomically(xdg.defaultsPath(), pf::PlistValue(entries)));
    pf::UserDefaults::resetStandardForTesting();
}

void SavedGameTest::writeFile(const std::vector<uint8_t>& bytes) {
    std::ofstream out(xdg.defaultsPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    out.close();
    ASSERT_TRUE(out.good());
    pf::UserDefaults::resetStandardForTesting();
}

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

bool SavedGameTest::fileHasKey(const std::string& key) const {
    std::optional<pf::PlistValue> file = fileOnDisk();
    return file && file->find(key) != nullptr;
}

std::vector<uint8_t> binaryListOf(const pf::PlistDictionary& values,
                                  const std::map<std::string, uint32_t>& uids,
                                  const std::vector<std::pair<std::string, int64_t>>& extra) {
    pf::test::BinaryPlistBuilder list;
    std::vector<std::pair<size_t, size_t>> members;
    for (const auto& [key, value] : values) {
        size_t object = 0;
        if (auto uid = uids.find(key); uid != uids.end()) {
            object = list.uid(uid->second);
        } else if (value.isBool()) {
            object = list.boolean(value.boolValue());
        } else if (value.isInteger()) {
            object = list.integer(value.integerValue());
        } else if (value.isString()) {
            object = list.ascii(value.text());
        } else {
            ADD_FAILURE() << key << " is of a type this helper does not write";
        }
        members.emplace_back(list.ascii(key), object);
    }
    for (const auto& [key, value] : extra) {
        members.emplace_back(list.ascii(key), list.integer(value));
    }
    return list.build(list.dictionary(members));
}

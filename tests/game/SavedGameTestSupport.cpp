#include "tests/game/SavedGameTestSupport.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/Application.h"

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

SavedRecord SavedGameTest::sampleRecord(int gameState) {
    SavedRecord record;
    record.gameState = gameState;
    record.selectedThemeIndex = 0;
    record.currentPlayer = 2;
    record.dice = 4;
    for (int seat = 1; seat <= 4; ++seat) {
        SavedSeat& saved = record.seat(seat);
        saved.name = "Player " + std::to_string(seat);
        saved.isActive = seat <= 3;
        saved.isHuman = seat == 1;
        saved.lastDice = seat;
        for (int n = 0; n < 4; ++n) {
            saved.tokens[static_cast<size_t>(n)] = {n + 1, 100 * seat + n + 1, false};
        }
    }
    record.seat(1).tokens[0] = {0, 5, false};
    record.seat(1).tokens[2] = {0, 50, false};
    record.seat(2).tokens[1] = {0, 30, false};
    record.seat(3).tokens[3] = {0, 59, false};
    record.seat(3).kickOffCounter = 2;
    return record;
}

SavedRecord SavedGameTest::setUpRecord(int gameState) {
    SavedRecord record = sampleRecord(gameState);
    for (SavedSeat& seat : record.seats) {
        for (int n = 0; n < 4; ++n) {
            seat.tokens[static_cast<size_t>(n)].startPosition = n + 1;
        }
        seat.kickOffCounter = 0;
    }
    return record;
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

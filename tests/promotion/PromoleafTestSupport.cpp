#include "tests/promotion/PromoleafTestSupport.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/HttpSession.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "promotion/PromoleafSDCont.h"
#include "promotion/PromoleafSettings.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace promoleaf_test {

ScratchBundle::ScratchBundle(const std::string& bundleId, const std::string& shortVersion) {
    std::string pattern = (fs::temp_directory_path() / "pawnfare-promo-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a scratch resource folder");
    }
    path_ = pattern;
    if (const char* built = std::getenv("PAWNFARE_RESOURCES")) {
        for (const auto& entry : fs::directory_iterator(fs::absolute(built))) {
            if (entry.path().filename() != "Info.plist") {
                fs::create_symlink(entry.path(), fs::path(path_) / entry.path().filename());
            }
        }
    }
    std::ofstream(fs::path(path_) / "Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        << "<key>CFBundleIdentifier</key><string>" << bundleId << "</string>"
        << "<key>CFBundleShortVersionString</key><string>" << shortVersion << "</string>"
        << "</dict></plist>\n";
    pf::Bundle::setMainResourcePathForTesting(path_);
    FMSDCont::resetForTesting();
    PromoleafSDCont::resetForTesting();
    pf::Image::clearNamedCache();
}

ScratchBundle::~ScratchBundle() {
    pf::Bundle::resetMainForTesting();
    FMSDCont::resetForTesting();
    PromoleafSDCont::resetForTesting();
    pf::Image::clearNamedCache();
    std::error_code error;
    fs::remove_all(path_, error);
}

AnswerServer::AnswerServer()
    : server_([this](const std::string&) {
          std::lock_guard lock(mutex_);
          return answer_;
      }) {
    setBody("");
}

void AnswerServer::setAnswer(std::string rawResponse) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(rawResponse);
}

void AnswerServer::setBody(const std::string& body, int status) {
    setAnswer(pf::test::LocalHttpServer::response(status, body));
}

PromoleafTest::PromoleafTest() {
    environment.clearLocale();
    environment.set("LANG", "de_AT.UTF-8");
    pf::DeviceFacts facts;
    facts.machine = "iPhone5,2";
    facts.systemVersion = "10.2.1";
    pf::Device::setFacts(facts);
    FMSDCont::resetForTesting();
    PromoleafSDCont::resetForTesting();
    pf::Application::resetSharedForTesting();
    pf::HttpSession::resetSharedForTesting();
    pf::UserDefaults& defaults = pf::UserDefaults::standard();
    defaults.setString(kAdvertisingId, "advertisingIdentifier");
    defaults.setString(kVendorId, "identifierForVendor");
    defaults.setObject(pf::PlistArray{"de-AT", "en"}, "AppleLanguages");
}

PromoleafTest::~PromoleafTest() {
    pf::HttpSession::resetSharedForTesting();
    pf::Application::resetSharedForTesting();
    pf::Device::resetFacts();
    FMSDCont::resetForTesting();
    PromoleafSDCont::resetForTesting();
}

void PromoleafTest::configureServer(const std::string& address) {
    pf::UserDefaults& defaults = pf::UserDefaults::standard();
    defaults.setString(address, PromoleafSettings::kServerURLKey);
    defaults.setString("123", PromoleafSettings::kDigestDigitsKey);
    defaults.setString("qx", PromoleafSettings::kDigestDotLettersKey);
    defaults.setString("zzy", PromoleafSettings::kDigestLettersKey);
    defaults.setString("ab", PromoleafSettings::kAffiliateSeparatorKey);
}

bool PromoleafTest::waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        runLoop.loop().runOnePass();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace promoleaf_test

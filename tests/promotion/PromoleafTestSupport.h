#pragma once

#include "promotion/Promoleaf.h"
#include "tests/support/HeadlessHarness.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ManualRunLoop.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempXdgFolders.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The fixed facts the promotion tests send: an iPhone 5 on system 10.2.1, German
// in Austria, a bundle "com.example.Pawn.Fare" version 2.0.1, stored identifiers
// and dummy digest strings.
namespace promoleaf_test {

inline constexpr const char* kAdvertisingId = "1B4E28BA-2FA1-41D2-883F-0016D3CCA427";
inline constexpr const char* kVendorId = "0F1E2D3C-4B5A-4697-8877-665544332211";
inline constexpr const char* kBundleId = "com.example.Pawn.Fare";

// A resource folder of links to the built one, with its own Info.plist.
class ScratchBundle {
public:
    explicit ScratchBundle(const std::string& bundleId = kBundleId,
                           const std::string& shortVersion = "2.0.1");
    ~ScratchBundle();
    ScratchBundle(const ScratchBundle&) = delete;
    ScratchBundle& operator=(const ScratchBundle&) = delete;

private:
    std::string path_;
};

// A canned-answer server: every request gets the current answer text.
class AnswerServer {
public:
    AnswerServer();
    void setAnswer(std::string rawResponse);
    void setBody(const std::string& body, int status = 200);
    pf::test::LocalHttpServer& server() { return server_; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(server_.port()); }

private:
    std::mutex mutex_;
    std::string answer_;
    pf::test::LocalHttpServer server_;
};

class PromoleafTest : public ::testing::Test {
protected:
    PromoleafTest();
    ~PromoleafTest() override;

    // Points the settings at an address, with the dummy digest strings.
    void configureServer(const std::string& address);
    // Runs the main loop until done() or two seconds of real time have passed.
    bool waitFor(const std::function<bool()>& done);

    pf::test::TempXdgFolders xdg;
    pf::test::ScopedEnvironment environment;
    pf::test::ManualRunLoop runLoop;
    ScratchBundle bundle;
};

} // namespace promoleaf_test

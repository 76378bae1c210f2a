/*
 * Tests the shared SocialSdk recorder. Every launch, URL-open and activate call is logged in call
 * order with its arguments, applicationOpenUrl answers false for every URL tried, and the log
 * keeps only the newest maxRecordedCalls entries.
 */
#include "platform/services/SocialSdk.h"

#include <gtest/gtest.h>

namespace {

using pf::SocialSdk;

class SocialSdkTest : public ::testing::Test {
protected:
    // The instance is shared across tests, so it is reset both before and after each one;
    // otherwise calls left by an earlier test would shift the indices checked below.
    void SetUp() override { SocialSdk::resetForTesting(); }
    void TearDown() override { SocialSdk::resetForTesting(); }
    SocialSdk& sdk = SocialSdk::shared();
};

TEST_F(SocialSdkTest, RecordsEveryCallInOrder) {
    EXPECT_TRUE(sdk.applicationDidFinishLaunching({{"url", "fb123://x"}}));
    EXPECT_FALSE(sdk.applicationOpenUrl("fb123://authorize?x=1", "org.example.browser", "note"));
    sdk.activateApp();

    const auto& calls = sdk.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, SocialSdk::CallKind::Launch);
    EXPECT_EQ(calls[0].launchOptions, (SocialSdk::LaunchOptions{{"url", "fb123://x"}}));
    EXPECT_EQ(calls[1].kind, SocialSdk::CallKind::OpenUrl);
    EXPECT_EQ(calls[1].url, "fb123://authorize?x=1");
    EXPECT_EQ(calls[1].sourceApplication, "org.example.browser");
    EXPECT_EQ(calls[1].annotation, "note");
    EXPECT_EQ(calls[2].kind, SocialSdk::CallKind::Activate);
}

TEST_F(SocialSdkTest, AnswersNoToEveryUrl) {
    for (const char* url : {"", "https://example.org/", "pawnfare://open", "fb1://a"}) {
        EXPECT_FALSE(sdk.applicationOpenUrl(url, "", "")) << url;
    }
}

TEST_F(SocialSdkTest, KeepsOnlyTheMostRecentCalls) {
    // Ten more calls than the cap means the ten oldest are dropped: of u0 onwards, the front
    // becomes u10 and the back u(total-1).
    const size_t total = SocialSdk::maxRecordedCalls + 10;
    for (size_t i = 0; i < total; ++i) {
        sdk.applicationOpenUrl("u" + std::to_string(i), "", "");
    }
    ASSERT_EQ(sdk.calls().size(), SocialSdk::maxRecordedCalls);
    EXPECT_EQ(sdk.calls().front().url, "u10");
    EXPECT_EQ(sdk.calls().back().url, "u" + std::to_string(total - 1));
}

} // namespace

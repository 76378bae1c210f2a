/*
 * Checks the shared Application's lifecycle, URL handling, badge number, notification settings and
 * key window tracking. RecordingAppDelegate appends one text entry per callback to a Log owned by
 * the fixture, so each test compares the exact sequence of callbacks the application made. launch
 * succeeds only once per shared instance, so a test that needs a second launch calls
 * resetSharedForTesting first. OpenOutsideTest replaces the outside URL opener with a recorder, so
 * canOpenURL and openURL can be checked without opening anything.
 */
#include "ShellTestFixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace pf::test {
namespace {

using Log = std::vector<std::string>;

// The delegate holds a reference to the Log, so the Log must outlive it. openAnswer_ is what every
// open-URL callback returns, which lets a test choose whether the application accepts the URL.
class RecordingAppDelegate : public ApplicationDelegate {
public:
    explicit RecordingAppDelegate(Log& log, bool openAnswer = true)
        : log_(log), openAnswer_(openAnswer) {}
    // Returns true, and the launch test expects "active" to follow at once.
    bool applicationDidFinishLaunchingWithOptions(Application&, const LaunchOptions&) override {
        log_.push_back("launched");
        return true;
    }
    bool applicationOpenURLSourceApplicationAnnotation(Application&, const std::string& url,
                                                       const std::string& source,
                                                       const std::string&) override {
        // The annotation argument is ignored; entries read "open <url> from <source>".
        log_.push_back("open " + url + " from " + source);
        return openAnswer_;
    }
    void applicationWillResignActive(Application&) override { log_.push_back("resign"); }
    void applicationDidBecomeActive(Application&) override { log_.push_back("active"); }
    void applicationDidEnterBackground(Application&) override { log_.push_back("background"); }
    void applicationWillEnterForeground(Application&) override { log_.push_back("foreground"); }
    void applicationWillTerminate(Application&) override { log_.push_back("terminate"); }

private:
    Log& log_;
    bool openAnswer_;
};

class ApplicationTest : public ShellTest {
protected:
    Application& app() { return Application::shared(); }
    Log log;
};

// One launch logs "launched" then "active" and leaves the state Active; a second launch on the
// same instance returns false and logs nothing.
TEST_F(ApplicationTest, LaunchFinishesThenBecomesActive) {
    EXPECT_TRUE(app().launch(std::make_unique<RecordingAppDelegate>(log)));
    EXPECT_EQ(log, (Log{"launched", "active"}));
    EXPECT_EQ(app().applicationState(), ApplicationState::Active);
    EXPECT_FALSE(app().launch(std::make_unique<RecordingAppDelegate>(log))) << "only once";
}

// The expected log shows that each call adds any missing steps before it: enterBackground from
// active first logs "resign", becomeActive from the background first logs "foreground", and
// terminate from active first logs "resign". A call repeated in the same state logs nothing.
TEST_F(ApplicationTest, LifeCycleEventsBringInTheStepsBeforeThemAndIgnoreRepeats) {
    app().launch(std::make_unique<RecordingAppDelegate>(log));
    log.clear();
    app().resignActive();
    app().resignActive();
    app().becomeActive();
    app().enterBackground(); // straight from active
    app().enterBackground();
    app().becomeActive(); // straight from the background
    app().terminate();
    app().terminate();
    EXPECT_EQ(log, (Log{"resign", "active", "resign", "background", "foreground", "active",
                        "resign", "terminate"}));
    EXPECT_EQ(app().applicationState(), ApplicationState::Terminated);
}

// The launch-option URL goes to the delegate only after "launched" and "active", with the source
// application option as its source.
TEST_F(ApplicationTest, AURLInTheLaunchOptionsIsOpenedAfterLaunching) {
    LaunchOptions options{{LaunchOptionsURLKey, "fb123://authorize"},
                          {LaunchOptionsSourceApplicationKey, "browser"}};
    app().launch(std::make_unique<RecordingAppDelegate>(log), options);
    EXPECT_EQ(log, (Log{"launched", "active", "open fb123://authorize from browser"}));
}

// handleOpenURL returns whatever the delegate returns; the reset is needed so a second delegate
// can be launched.
TEST_F(ApplicationTest, OpeningAURLAnswersWhatTheDelegateAnswers) {
    app().launch(std::make_unique<RecordingAppDelegate>(log, false));
    EXPECT_FALSE(app().handleOpenURL("fb123://x"));
    Application::resetSharedForTesting();
    Application::shared().launch(std::make_unique<RecordingAppDelegate>(log, true));
    EXPECT_TRUE(Application::shared().handleOpenURL("fb123://x"));
}

// opens is the expected result of canOpenURL and openURL, and also whether the recorder should
// receive the URL.
struct UrlCase {
    const char* url;
    bool opens;
};

void PrintTo(const UrlCase& c, std::ostream* os) {
    *os << '"' << c.url << '"';
}

class OpenOutsideTest : public ApplicationTest, public ::testing::WithParamInterface<UrlCase> {};

// A URL that is refused must never reach the opener, so opened stays empty whenever opens is
// false.
TEST_P(OpenOutsideTest, OnlyWebAndMailAddressesGoToTheDesktopOpener) {
    std::vector<std::string> opened;
    app().setURLOpenerForTesting([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_EQ(app().canOpenURL(GetParam().url), GetParam().opens);
    EXPECT_EQ(app().openURL(GetParam().url), GetParam().opens);
    EXPECT_EQ(opened.size(), GetParam().opens ? 1u : 0u);
}

// Only http, https in any letter case and mailto are accepted. Other schemes, a bare "http:", a
// URL without a scheme, an empty string, an embedded newline and a leading character before the
// scheme are all refused.
INSTANTIATE_TEST_SUITE_P(
    Schemes, OpenOutsideTest,
    ::testing::Values(UrlCase{"http://example.com/a?b=c", true},
                      UrlCase{"https://example.com", true}, UrlCase{"HTTPS://EXAMPLE.COM", true},
                      UrlCase{"mailto:someone@example.com", true},
                      UrlCase{"javascript:alert(1)", false}, UrlCase{"file:///etc/passwd", false},
                      UrlCase{"itms-apps://itunes.example.com/app", false}, UrlCase{"http:", false},
                      UrlCase{"example.com", false}, UrlCase{"", false},
                      UrlCase{"http://example.com/\nrm", false},
                      UrlCase{"-http://example.com", false}));

// The observer is called only when the number actually changes, so the repeated 1 is not reported.
// Setting -3 leaves the number at 0 and reports nothing.
TEST_F(ApplicationTest, TheBadgeNumberIsKeptAndReportedOnChange) {
    std::vector<int> shown;
    app().setIconBadgeObserver([&](int n) { shown.push_back(n); });
    app().setApplicationIconBadgeNumber(1);
    app().setApplicationIconBadgeNumber(1);
    app().setApplicationIconBadgeNumber(0);
    app().setApplicationIconBadgeNumber(-3);
    EXPECT_EQ(app().applicationIconBadgeNumber(), 0);
    EXPECT_EQ(shown, (std::vector<int>{1, 0}));
}

// The three flags OR-ed together read back as 7.
TEST_F(ApplicationTest, NotificationTypesAskedForAreKept) {
    app().registerUserNotificationSettings(UserNotificationTypeBadge | UserNotificationTypeSound |
                                           UserNotificationTypeAlert);
    EXPECT_EQ(app().currentUserNotificationTypes(), 7u);
}

// After the window is destroyed, keyWindow returns null rather than pointing at it; the root view
// is cleared first.
TEST_F(ApplicationTest, AWindowGoingAwayIsNoLongerTheKeyWindow) {
    showWindow();
    EXPECT_EQ(app().keyWindow(), window.get());
    dispatcher.setRootView(nullptr);
    window.reset();
    EXPECT_EQ(app().keyWindow(), nullptr);
}

} // namespace
} // namespace pf::test

/*
 * Tests the view controller life cycle in a shown window: lazy view loading, and appear and
 * disappear calls split between the call itself and a later run-loop pass. It covers presenting
 * and dismissing with and without animation, and turning presented views to the orientations their
 * controllers allow. RecordingController appends name.event entries to a shared Log, so
 * expectations compare whole call orders across two controllers. TurnedPresentationTest presents a
 * controller fixed to one orientation and checks that a tap where its button shows on the canvas
 * reaches it.
 */
#include "ShellTestFixture.h"

#include "platform/ui/Button.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace pf::test {
namespace {

using Log = std::vector<std::string>;

class RecordingController : public ViewController {
public:
    RecordingController(std::string name, Log& log,
                        unsigned orientations = InterfaceOrientationMaskAll)
        : name_(std::move(name)), log_(log), orientations_(orientations) {}
    void loadView() override {
        log_.push_back(name_ + ".loadView");
        // The 768 by 1024 frame matches the canvas, so a turn to landscape shows up as bounds of
        // 1024 by 768.
        setView(std::make_shared<View>(Rect{0, 0, 768, 1024}));
    }
    void viewDidLoad() override { log_.push_back(name_ + ".viewDidLoad"); }
    void viewWillAppear(bool) override { log_.push_back(name_ + ".willAppear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + ".didDisappear"); }
    unsigned supportedInterfaceOrientations() const override { return orientations_; }

private:
    std::string name_;
    Log& log_;
    unsigned orientations_;
};

class ViewControllerTest : public ShellTest {
protected:
    std::shared_ptr<RecordingController> makeBoard() {
        return std::make_shared<RecordingController>("board", log,
                                                     InterfaceOrientationMaskPortrait);
    }
    Log log;
};

TEST_F(ViewControllerTest, TheViewLoadsOnceOnFirstAccess) {
    auto controller = makeBoard();
    EXPECT_FALSE(controller->isViewLoaded());
    View* first = controller->view().get();
    // The second call returns the same view and adds nothing to the log, so loadView and
    // viewDidLoad each run once.
    EXPECT_EQ(controller->view().get(), first);
    EXPECT_EQ(log, (Log{"board.loadView", "board.viewDidLoad"}));
}

TEST_F(ViewControllerTest, AViewGivenBeforehandStillHearsViewDidLoadOnce) {
    class Given : public ViewController {
    public:
        // Setting the view in the constructor means loadView is never called. viewDidLoad must
        // still run once, on the first view() access rather than at construction.
        explicit Given(int& loads) : loads_(loads) { setView(std::make_shared<View>()); }
        void viewDidLoad() override {
            ++loads_;
            view()->setTag(7); // asking for the view here does not load it again
        }

    private:
        int& loads_;
    };
    int loads = 0;
    auto controller = std::make_shared<Given>(loads);
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(controller->view()->tag(), 7);
    controller->view();
    EXPECT_EQ(loads, 1);
}

TEST_F(ViewControllerTest, ShowingTheWindowLoadsTheRootAndItAppearsOnALaterPass) {
    auto board = makeBoard();
    showWindow(board);
    EXPECT_EQ(Application::shared().keyWindow(), window.get());
    EXPECT_EQ(board->view()->superview(), window.get());
    // willAppear comes during showWindow itself, while didAppear waits for the run loop, hence the
    // separate check after runUntilIdle.
    EXPECT_EQ(log, (Log{"board.loadView", "board.viewDidLoad", "board.willAppear"}));
    runUntilIdle();
    EXPECT_EQ(log.back(), "board.didAppear");
}

TEST_F(ViewControllerTest, PresentingAndDismissingCallBothSidesInOrder) {
    auto board = makeBoard();
    showWindow(board);
    runUntilIdle();
    log.clear();

    auto editor = std::make_shared<RecordingController>("editor", log);
    std::weak_ptr<ViewController> editorAlive = editor;
    bool presented = false;
    board->presentViewController(editor, false, [&] { presented = true; });
    // From here the board's presentation holds the only strong reference; editorAlive later shows
    // it being released after dismissal.
    editor.reset(); // the presentation keeps it
    // Before any run-loop pass only loading and the will-calls have happened. The did-calls,
    // presented controller first, and the completion follow by the end of runUntilIdle.
    EXPECT_EQ(log, (Log{"editor.loadView", "editor.viewDidLoad", "editor.willAppear",
                        "board.willDisappear"}));
    runUntilIdle();
    EXPECT_TRUE(presented);
    EXPECT_EQ(log, (Log{"editor.loadView", "editor.viewDidLoad", "editor.willAppear",
                        "board.willDisappear", "editor.didAppear", "board.didDisappear"}));
    EXPECT_TRUE(board->view()->isHidden()) << "a full-screen presentation covers the board";
    ASSERT_FALSE(editorAlive.expired());
    EXPECT_EQ(board->presentedViewController(), editorAlive.lock().get());

    log.clear();
    bool dismissed = false;
    // Asked of the presented controller itself, as a dialog's button would.
    editorAlive.lock()->dismissViewController(false, [&] { dismissed = true; });
    // Dismissal mirrors presentation: the board's willAppear comes and its view is unhidden at
    // once, while the did-calls and the completion wait for the run loop.
    EXPECT_EQ(log, (Log{"editor.willDisappear", "board.willAppear"}));
    EXPECT_FALSE(board->view()->isHidden());
    runUntilIdle();
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(log, (Log{"editor.willDisappear", "board.willAppear", "editor.didDisappear",
                        "board.didAppear"}));
    EXPECT_EQ(board->presentedViewController(), nullptr);
    EXPECT_TRUE(editorAlive.expired()) << "released once dismissed";
}

TEST_F(ViewControllerTest, AnimatedPresentationAppearsAfterTheTransition) {
    auto board = makeBoard();
    showWindow(board);
    runUntilIdle();
    log.clear();
    board->presentViewController(std::make_shared<RecordingController>("editor", log), true);
    runUntilIdle();
    // runUntilIdle does not move the manual clock, so the animated transition has not finished.
    // Advancing just past kTransitionDuration lets didAppear come exactly once.
    EXPECT_EQ(std::count(log.begin(), log.end(), "editor.didAppear"), 0);
    advance(ViewController::kTransitionDuration + 0.05);
    EXPECT_EQ(std::count(log.begin(), log.end(), "editor.didAppear"), 1);
}

TEST_F(ViewControllerTest, AControllerFadedOutCanBePresentedAgainPlainly) {
    auto board = makeBoard();
    showWindow(board);
    auto editor = std::make_shared<RecordingController>("editor", log);
    board->presentViewController(editor, true);
    advance(1.0);
    board->dismissViewController(true);
    advance(1.0);
    // After an animated dismissal the editor's view has left the window. Presenting it again
    // without animation must put it back with alpha 1.
    EXPECT_EQ(editor->view()->superview(), nullptr);
    board->presentViewController(editor, false);
    runUntilIdle();
    EXPECT_EQ(editor->view()->superview(), window.get());
    EXPECT_EQ(editor->view()->alpha(), 1.0);
}

TEST_F(ViewControllerTest, ASecondPresentationWhilePresentingIsIgnored) {
    auto board = makeBoard();
    showWindow(board);
    auto first = std::make_shared<RecordingController>("first", log);
    auto second = std::make_shared<RecordingController>("second", log);
    board->presentViewController(first, false);
    board->presentViewController(second, false);
    // The first presentation is still in place, so the second is dropped before its view is even
    // loaded.
    EXPECT_EQ(board->presentedViewController(), first.get());
    EXPECT_FALSE(second->isViewLoaded());
}

TEST_F(ViewControllerTest, AControllerOutsideAWindowPresentsNothing) {
    auto loose = makeBoard();
    auto other = std::make_shared<RecordingController>("other", log);
    // loose was never shown in a window, so presenting from it does nothing.
    loose->presentViewController(other, false);
    EXPECT_EQ(loose->presentedViewController(), nullptr);
}

// A landscape or portrait controller with one button; taps must reach it
// where it shows on the canvas after turning.
class TurnedController : public ViewController {
public:
    TurnedController(int orientation, std::function<void()> onTap)
        : orientation_(orientation), onTap_(std::move(onTap)) {}
    void loadView() override {
        setView(std::make_shared<View>(Rect{0, 0, 768, 1024}));
        button = std::make_shared<Button>(buttonFrame());
        button->addTarget(onTap_, ControlEventTouchUpInside);
        view()->addSubview(button);
    }
    // Loading the view turns the device to this controller's orientation. The allowed mask is the
    // single bit 1 << orientation, so that orientation is the only one it accepts.
    void viewDidLoad() override { Device::current().setOrientation(orientation_); }
    unsigned supportedInterfaceOrientations() const override { return 1u << orientation_; }
    Rect buttonFrame() const {
        // The button stays inside the view's bounds in either shape. Its unturned canvas position
        // is away from where it shows once turned, which the test relies on when it taps there
        // expecting nothing.
        return isLandscape(orientation_) ? Rect{296, 90, 100, 40} : Rect{168, 260, 100, 40};
    }
    std::shared_ptr<Button> button;

private:
    int orientation_;
    std::function<void()> onTap_;
};

struct TurnCase {
    int orientation;
    Size viewSize;
    // Where a point of the turned view lands on the portrait canvas.
    Point (*toCanvas)(Point);
};

void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << "orientation " << c.orientation;
}

class TurnedPresentationTest : public ShellTest, public ::testing::WithParamInterface<TurnCase> {
protected:
    Log boardLog;
};

TEST_P(TurnedPresentationTest, ATapOnTheTurnedViewReachesTheButtonShownThere) {
    const TurnCase& c = GetParam();
    showWindow(
        std::make_shared<RecordingController>("board", boardLog, InterfaceOrientationMaskPortrait));
    int taps = 0;
    auto editor = std::make_shared<TurnedController>(c.orientation, [&] { ++taps; });
    window->rootViewController()->presentViewController(editor, false);
    runUntilIdle();

    // Both the controller and the window take the controller's orientation. The view's frame in
    // the window still covers the whole 768 by 1024 canvas while its bounds swap for landscape.
    EXPECT_EQ(editor->interfaceOrientation(), c.orientation);
    EXPECT_EQ(window->interfaceOrientation(), c.orientation);
    EXPECT_EQ(editor->view()->bounds().size, c.viewSize);
    const Rect frame = editor->view()->frame();
    EXPECT_NEAR(frame.x(), 0, 1e-9);
    EXPECT_NEAR(frame.y(), 0, 1e-9);
    EXPECT_NEAR(frame.width(), 768, 1e-9);
    EXPECT_NEAR(frame.height(), 1024, 1e-9);

    const Point inView = editor->buttonFrame().center();
    const Point onCanvas = c.toCanvas(inView);
    tap(onCanvas);
    EXPECT_EQ(taps, 1) << "tap at (" << onCanvas.x << ", " << onCanvas.y << ")";
    if (c.orientation != InterfaceOrientationPortrait) {
        tap(inView); // where it would be unturned
        EXPECT_EQ(taps, 1);
    }

    // Back to the portrait board once dismissed.
    window->rootViewController()->dismissViewController(false);
    runUntilIdle();
    // Dismissing restores portrait for the window and leaves the board's view with an identity
    // transform.
    EXPECT_EQ(window->interfaceOrientation(), InterfaceOrientationPortrait);
    EXPECT_TRUE(window->rootViewController()->view()->transform().isIdentity());
}

INSTANTIATE_TEST_SUITE_P(
    Seats, TurnedPresentationTest,
    ::testing::Values(
        TurnCase{InterfaceOrientationPortrait, {768, 1024}, [](Point p) { return p; }},
        TurnCase{InterfaceOrientationPortraitUpsideDown,
                 {768, 1024},
                 [](Point p) {
                     // Upside down, the button centre (218, 280) lands on the canvas at (768 -
                     // 218, 1024 - 280) = (550, 744).
                     return Point{768 - p.x, 1024 - p.y};
                 }},
        // Read from the canvas's left edge: the view's top runs along the right edge.
        TurnCase{InterfaceOrientationLandscapeRight,
                 {1024, 768},
                 [](Point p) {
                     // For the landscape button centre (346, 110) this gives (768 - 110, 346) =
                     // (658, 346).
                     return Point{768 - p.y, p.x};
                 }},
        // Read from the canvas's right edge.
        TurnCase{InterfaceOrientationLandscapeLeft, {1024, 768}, [](Point p) {
                     // The same centre (346, 110) lands at (110, 1024 - 346) = (110, 678).
                     return Point{p.y, 1024 - p.x};
                 }}));

TEST(InterfaceOrientationChoice, PrefersTheDeviceThenTheCurrentThenTheFirstAllowed) {
    // The cases read the arguments as allowed mask, device orientation and current orientation.
    // The device's value wins when allowed, else the current one, else the first orientation in
    // the mask.
    EXPECT_EQ(chooseInterfaceOrientation(InterfaceOrientationMaskAll, 3, 1), 3);
    EXPECT_EQ(chooseInterfaceOrientation(InterfaceOrientationMaskPortrait, 3, 1), 1);
    EXPECT_EQ(chooseInterfaceOrientation(InterfaceOrientationMaskLandscape, 1, 4), 4);
    EXPECT_EQ(chooseInterfaceOrientation(InterfaceOrientationMaskLandscape, 1, 1), 3);
    // With an empty mask the result is still 1.
    EXPECT_EQ(chooseInterfaceOrientation(0, 3, 3), 1);
}

TEST_F(ViewControllerTest, TurningTheDeviceTurnsAControllerThatAllowsIt) {
    auto turning = std::make_shared<RecordingController>("any", log);
    showWindow(turning);
    EXPECT_EQ(turning->interfaceOrientation(), InterfaceOrientationPortrait);
    Device::current().setOrientation(InterfaceOrientationLandscapeLeft);
    // This controller allows every orientation, so the device turn reaches it at once and its
    // bounds swap to 1024 by 768.
    EXPECT_EQ(turning->interfaceOrientation(), InterfaceOrientationLandscapeLeft);
    EXPECT_EQ(turning->view()->bounds().size, (Size{1024, 768}));
}

TEST_F(ViewControllerTest, APortraitBoardStaysPortraitWhateverTheDevice) {
    auto board = makeBoard();
    showWindow(board);
    Device::current().setOrientation(InterfaceOrientationLandscapeRight);
    // The device turn changes nothing for a portrait-only board: its orientation stays portrait
    // and its transform stays the identity.
    EXPECT_EQ(board->interfaceOrientation(), InterfaceOrientationPortrait);
    EXPECT_TRUE(board->view()->transform().isIdentity());
}

} // namespace
} // namespace pf::test

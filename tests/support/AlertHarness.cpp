/*
 * Drives alerts and typing for tests through the paths real input takes. A button press is a
 * hit-tested touch-began and touch-ended pair sent through a TouchDispatcher on the dialog's
 * window. Typing and backspace go to the key window's first responder. The query functions read
 * AlertPresenter's visible alert and return empty values when none shows.
 */
#include "tests/support/AlertHarness.h"

#include "platform/ui/AlertDialogView.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/Window.h"

namespace pf::test {

namespace {

// Apart from the ids a test's own taps use.
constexpr int kAlertTouchId = 7001;

TextInput* firstResponder() {
    Window* window = Application::shared().keyWindow();
    // Null when there is no key window, so the typing helpers then return false.
    return window ? window->firstResponder() : nullptr;
}

} // namespace

bool pressAlertButton(const std::string& title) {
    AlertDialogView* dialog = AlertPresenter::shared().visibleDialog();
    if (!dialog) {
        return false;
    }
    Window* window = Window::windowOf(dialog);
    Button* button = dialog->buttonWithTitle(title);
    if (!window || !button) {
        return false;
    }
    // Layout runs first so that bounds and the conversion reflect current positions. A null target
    // converts the point to window coordinates.
    window->layoutIfNeeded();
    const Rect b = button->bounds();
    const Point point = button->convertPointToView(b.center(), nullptr);
    TouchDispatcher dispatcher(window->shared_from_this());
    // If the hit test lands on anything other than the button, no touch is sent and false is
    // returned.
    if (dispatcher.hitTest(point) != button) {
        return false;
    }
    dispatcher.touchBegan(kAlertTouchId, point);
    dispatcher.touchEnded(kAlertTouchId, point);
    return true;
}

bool isShowingAlert() {
    return AlertPresenter::shared().isShowingAlert();
}

std::string visibleAlertTitle() {
    const AlertRequest* alert = AlertPresenter::shared().visibleAlert();
    return alert ? alert->title : std::string();
}

std::string visibleAlertMessage() {
    const AlertRequest* alert = AlertPresenter::shared().visibleAlert();
    return alert ? alert->message : std::string();
}

std::vector<std::string> visibleAlertButtonTitles() {
    std::vector<std::string> titles;
    if (const AlertRequest* alert = AlertPresenter::shared().visibleAlert()) {
        // displayOrder gives the order the buttons are shown in, not the order they were given in.
        for (const AlertButtonSpec& button : AlertPresenter::displayOrder(alert->buttons)) {
            titles.push_back(button.title);
        }
    }
    return titles;
}

void resetAlerts() {
    AlertPresenter::resetSharedForTesting();
}

bool typeText(const std::string& utf8) {
    TextInput* input = firstResponder();
    if (!input) {
        return false;
    }
    input->insertText(utf8);
    return true;
}

bool pressBackspace(int times) {
    TextInput* input = firstResponder();
    if (!input) {
        return false;
    }
    // A count of zero or less deletes nothing, yet still returns true when there is a responder.
    for (int i = 0; i < times; ++i) {
        input->deleteBackward();
    }
    return true;
}

} // namespace pf::test

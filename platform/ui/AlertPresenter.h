#pragma once

#include "platform/ui/AlertAction.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pf {

class AlertDialogView;
class Window;

// One button as the presenter shows it; answerIndex is what the owner hears.
struct AlertButtonSpec {
    std::string title;
    AlertActionStyle style = AlertActionStyle::Default;
    int answerIndex = 0;
};

struct AlertRequest {
    std::string title;
    std::string message;
    std::vector<AlertButtonSpec> buttons; // in the owner's index order
    // Runs at the tap, when the alert leaves the screen.
    std::function<void()> dismissed;
    // Runs on a later pass of the main run loop with the pressed button's answerIndex.
    std::function<void(int answerIndex)> answer;
    const void* owner = nullptr;
};

// Shows the alerts of both alert kinds, one at a time, as a dialog over
// everything in the key window; taps outside the dialog reach nothing. Alerts
// asked for while one is shown (or before there is a key window) wait their turn.
class AlertPresenter {
public:
    // Asked for at every step of a simulated game: the fast path is inline.
    static AlertPresenter& shared() { return shared_ ? *shared_ : makeShared(); }
    // Forgets every alert without answering (between tests).
    static void resetSharedForTesting();

    AlertPresenter() = default;
    ~AlertPresenter();
    AlertPresenter(const AlertPresenter&) = delete;
    AlertPresenter& operator=(const AlertPresenter&) = delete;

    void present(AlertRequest request);
    // Takes the owner's alert away, shown or waiting, without an answer.
    void dismiss(const void* owner);
    bool isPresenting(const void* owner) const;

    bool isShowingAlert() const { return visible_.has_value(); }
    size_t pendingCount() const { return pending_.size(); }
    const AlertRequest* visibleAlert() const { return visible_ ? &*visible_ : nullptr; }
    AlertDialogView* visibleDialog() const { return dialog_.get(); }
    // Presses a button of the visible alert as a tap would; false when there is none.
    bool pressButtonWithTitle(const std::string& title);

    // Called by Window.
    void showPending();
    void windowWillGoAway(Window* window);

    // Buttons left to right, or top to bottom when stacked: of two, a cancel
    // button goes first; of three or more, cancel buttons go last.
    static std::vector<AlertButtonSpec> displayOrder(const std::vector<AlertButtonSpec>& buttons);

private:
    static AlertPresenter& makeShared();
    // The shared presenter while it lives (it is owned in AlertPresenter.cpp).
    static constinit inline AlertPresenter* shared_ = nullptr;

    void pressed(int answerIndex);
    void hideVisible();

    std::deque<AlertRequest> pending_;
    std::optional<AlertRequest> visible_;
    std::shared_ptr<AlertDialogView> dialog_;
    Window* window_ = nullptr;
};

} // namespace pf

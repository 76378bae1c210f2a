/*
 * Queues alert requests and shows them one at a time as an AlertDialogView overlay in the
 * application's key window. present() appends to pending_, and showPending() moves the front
 * request into visible_ whenever nothing is visible and a key window exists. A press hides the
 * dialog, calls dismissed at once, posts answer to the main run loop and then shows the next
 * alert. dismiss() takes an owner's alerts away, and windowWillGoAway() puts the visible one back
 * at the head of the queue.
 */
#include "platform/ui/AlertPresenter.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertDialogView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace pf {

namespace {

std::unique_ptr<AlertPresenter>& sharedSlot() {
    static std::unique_ptr<AlertPresenter> slot;
    return slot;
}

} // namespace

// Created lazily on first use and owned by the static slot; shared_ caches it for the inline fast
// path in shared().
AlertPresenter& AlertPresenter::makeShared() {
    auto& slot = sharedSlot();
    if (!slot) {
        slot = std::make_unique<AlertPresenter>();
    }
    shared_ = slot.get();
    return *slot;
}

// Clears the alerts but keeps the presenter, so shared_ stays valid.
void AlertPresenter::resetSharedForTesting() {
    auto& slot = sharedSlot();
    if (slot) {
        slot->hideVisible();
        slot->pending_.clear();
    }
}

AlertPresenter::~AlertPresenter() {
    if (shared_ == this) {
        shared_ = nullptr;
    }
}

std::vector<AlertButtonSpec>
AlertPresenter::displayOrder(const std::vector<AlertButtonSpec>& buttons) {
    std::vector<AlertButtonSpec> ordered = buttons;
    const auto isCancel = [](const AlertButtonSpec& b) {
        return b.style == AlertActionStyle::Cancel;
    };
    // [Cancel, OK] stays as it is and [OK, Cancel] becomes [Cancel, OK]; [Cancel, A, B] becomes
    // [A, B, Cancel]. stable_partition keeps every other button in the owner's order.
    if (ordered.size() == 2) {
        std::stable_partition(ordered.begin(), ordered.end(), isCancel);
    } else if (ordered.size() > 2) {
        std::stable_partition(ordered.begin(), ordered.end(),
                              [&](const AlertButtonSpec& b) { return !isCancel(b); });
    }
    return ordered;
}

void AlertPresenter::present(AlertRequest request) {
    pending_.push_back(std::move(request));
    showPending();
}

void AlertPresenter::showPending() {
    if (visible_ || pending_.empty()) {
        return;
    }
    Window* window = Application::shared().keyWindow();
    // Without a key window the request stays queued until showPending runs again.
    if (!window) {
        return;
    }
    visible_ = std::move(pending_.front());
    pending_.pop_front();
    window_ = window;
    dialog_ = std::make_shared<AlertDialogView>(visible_->title, visible_->message,
                                                displayOrder(visible_->buttons),
                                                [this](int answerIndex) { pressed(answerIndex); });
    window->addAlertOverlay(dialog_);
    dialog_->appear();
}

void AlertPresenter::pressed(int answerIndex) {
    if (!visible_) {
        return;
    }
    // Moved out before hideVisible() resets visible_, so that its callbacks are still there to
    // run.
    AlertRequest request = std::move(*visible_);
    hideVisible();
    if (request.dismissed) {
        request.dismissed();
    }
    if (request.answer) {
        // Posted rather than called, so the handler runs after the dialog and its tap have
        // finished. The callback is moved into the posted task.
        RunLoop::main().post(
            [answer = std::move(request.answer), answerIndex] { answer(answerIndex); });
    }
    showPending();
}

void AlertPresenter::hideVisible() {
    visible_.reset();
    if (dialog_) {
        if (window_) {
            window_->removeAlertOverlay(dialog_.get());
        }
        // The press that got here is still running inside the dialog's button.
        RunLoop::main().post([dialog = std::move(dialog_)] {});
        dialog_.reset();
    }
    window_ = nullptr;
}

void AlertPresenter::dismiss(const void* owner) {
    // Waiting alerts of this owner are dropped without running either of their callbacks.
    std::erase_if(pending_, [owner](const AlertRequest& r) { return r.owner == owner; });
    if (visible_ && visible_->owner == owner) {
        hideVisible();
        showPending();
    }
}

bool AlertPresenter::isPresenting(const void* owner) const {
    if (visible_ && visible_->owner == owner) {
        return true;
    }
    return std::any_of(pending_.begin(), pending_.end(),
                       [owner](const AlertRequest& r) { return r.owner == owner; });
}

bool AlertPresenter::pressButtonWithTitle(const std::string& title) {
    if (!visible_) {
        return false;
    }
    for (const AlertButtonSpec& button : visible_->buttons) {
        if (button.title == title) {
            pressed(button.answerIndex);
            return true;
        }
    }
    return false;
}

void AlertPresenter::windowWillGoAway(Window* window) {
    if (window_ == window && visible_) {
        // Shown again in the next key window.
        pending_.push_front(std::move(*visible_));
        visible_.reset();
        dialog_.reset();
        window_ = nullptr;
    }
}

} // namespace pf

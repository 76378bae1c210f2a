/*
 * Builds a button-indexed alert, hands it to the shared AlertPresenter as an AlertRequest, and
 * routes the chosen index back to a delegate. create adds the cancel title first, so it gets index
 * 0, and records that index in cancelIndex_; the other titles follow in order. show and
 * dismissWithClickedButtonIndex call shared_from_this(), so the alert must be owned by a
 * std::shared_ptr. The captured pointer keeps it alive until the answer or the posted dismissal
 * runs. Visibility is not stored here: the presenter is asked about it by this pointer.
 */
#include "platform/ui/AlertView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertPresenter.h"

namespace pf {

std::shared_ptr<AlertView> AlertView::create(std::string title, std::string message,
                                             AlertViewDelegate* delegate,
                                             std::string cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles) {
    auto alert = std::make_shared<AlertView>(std::move(title), std::move(message), delegate);
    if (!cancelButtonTitle.empty()) {
        // An empty cancel title means no cancel button, and cancelIndex_ stays -1. Otherwise the
        // cancel button is the first one added, so its index is 0.
        alert->cancelIndex_ = alert->addButtonWithTitle(std::move(cancelButtonTitle));
    }
    for (std::string& other : otherButtonTitles) {
        alert->addButtonWithTitle(std::move(other));
    }
    return alert;
}

AlertView::AlertView(std::string title, std::string message, AlertViewDelegate* delegate)
    : title_(std::move(title)), message_(std::move(message)), delegate_(delegate) {}

AlertView::~AlertView() = default;

int AlertView::addButtonWithTitle(std::string title) {
    buttons_.push_back(std::move(title));
    // The index is the new size minus one, so the third button added returns 2.
    return numberOfButtons() - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
    // An index out of range, negative ones included, gives an empty title instead of failing.
    if (index < 0 || index >= numberOfButtons()) {
        return {};
    }
    return buttons_[static_cast<size_t>(index)];
}

int AlertView::firstOtherButtonIndex() const {
    // Returns the lowest index that is not the cancel one: 1 when a cancel button sits at 0, and 0
    // without one. It returns -1 when there are no buttons or the only button is the cancel one.
    for (int i = 0; i < numberOfButtons(); ++i) {
        if (i != cancelIndex_) {
            return i;
        }
    }
    return -1;
}

void AlertView::show() {
    // Showing an alert that is already presented queues no second request.
    if (isVisible()) {
        return;
    }
    AlertRequest request;
    request.title = title_;
    request.message = message_;
    for (int i = 0; i < numberOfButtons(); ++i) {
        // Each entry carries its own index, so the presenter's answer maps straight back to the
        // order of buttons_.
        request.buttons.push_back(
            {buttons_[static_cast<size_t>(i)],
             i == cancelIndex_ ? AlertActionStyle::Cancel : AlertActionStyle::Default, i});
    }
    request.owner = this;
    auto self = shared_from_this();
    request.answer = [self](int index) {
        // The delegate is read at answer time: it may have been cleared meanwhile.
        if (AlertViewDelegate* delegate = self->delegate_) {
            delegate->alertViewClickedButtonAtIndex(*self, index);
        }
        // Checked again because the clicked call may clear the delegate, and then no dismissal
        // call follows.
        if (AlertViewDelegate* delegate = self->delegate_) {
            delegate->alertViewDidDismissWithButtonIndex(*self, index);
        }
    };
    AlertPresenter::shared().present(std::move(request));
}

bool AlertView::isVisible() const {
    return AlertPresenter::shared().isPresenting(this);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool) {
    // When the alert is not shown, no dismissal is posted.
    if (!isVisible()) {
        return;
    }
    AlertPresenter::shared().dismiss(this);
    auto self = shared_from_this();
    // The delegate hears of the dismissal on a later pass of the main run loop, and self keeps the
    // alert alive until then.
    RunLoop::main().post([self, index] {
        if (AlertViewDelegate* delegate = self->delegate_) {
            delegate->alertViewDidDismissWithButtonIndex(*self, index);
        }
    });
}

} // namespace pf

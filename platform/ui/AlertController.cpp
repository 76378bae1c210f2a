/*
 * Turns the controller's title, message and actions into an AlertRequest for the shared
 * AlertPresenter, and routes the answer back to the chosen action. The availability flag is a
 * function-local static shared by all controllers and starts out true.
 */
#include "platform/ui/AlertController.h"

#include "platform/ui/AlertPresenter.h"

namespace pf {

namespace {

bool& availability() {
    static bool available = true;
    return available;
}

} // namespace

bool AlertController::isAvailable() {
    return availability();
}

void AlertController::setAvailableForTesting(bool available) {
    availability() = available;
}

std::shared_ptr<AlertController> AlertController::create(std::string title, std::string message,
                                                         AlertControllerStyle style) {
    return std::make_shared<AlertController>(std::move(title), std::move(message), style);
}

AlertController::AlertController(std::string title, std::string message, AlertControllerStyle style)
    : title_(std::move(title)), message_(std::move(message)), style_(style) {
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
}

AlertController::~AlertController() = default;

void AlertController::addAction(std::shared_ptr<AlertAction> action) {
    if (action) {
        actions_.push_back(std::move(action));
    }
}

bool AlertController::presentThroughOwnPresenter(bool) {
    AlertRequest request;
    request.title = title_;
    request.message = message_;
    // Each button's answerIndex is its position in actions_, so the answer maps straight back to
    // the action even after the presenter reorders the buttons for display.
    for (size_t i = 0; i < actions_.size(); ++i) {
        request.buttons.push_back(
            {actions_[i]->title(), actions_[i]->style(), static_cast<int>(i)});
    }
    // Both callbacks hold a shared_ptr to the controller, so it outlives its own dismissal.
    // shared_from_this requires the controller to be owned by a shared_ptr already, as create()
    // ensures.
    auto self = std::static_pointer_cast<AlertController>(shared_from_this());
    // This raw pointer is the key that dismiss() and isPresenting() match on.
    request.owner = this;
    request.dismissed = [self] { self->finishOwnPresentation(); };
    request.answer = [self](int index) {
        if (index >= 0 && static_cast<size_t>(index) < self->actions_.size()) {
            self->actions_[static_cast<size_t>(index)]->perform();
        }
    };
    AlertPresenter::shared().present(std::move(request));
    return true;
}

void AlertController::dismissThroughOwnPresenter() {
    AlertPresenter::shared().dismiss(this);
}

} // namespace pf

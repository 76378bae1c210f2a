/*
 * Manages a controller's lazily loaded view and a chain of modal presentations. Each controller
 * holds the one it presents by shared_ptr and the one presenting it by raw pointer. view() builds
 * the view through loadView once, then calls viewDidLoad. presentViewController and
 * dismissPresented link or unlink a pair, send appearance callbacks to both sides, and finish on a
 * later run-loop pass or after a fade, using weak pointers to check that neither side went away
 * meanwhile. Controllers that present themselves through their own presenter skip the view work
 * and end with finishOwnPresentation.
 */
#include "platform/ui/ViewController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace pf {

ViewController::ViewController() = default;

// Clears the back pointer so a presented controller kept alive elsewhere no longer reaches this
// one through presentingViewController or window.
ViewController::~ViewController() {
    if (presented_) {
        presented_->presenting_ = nullptr;
    }
}

const std::shared_ptr<View>& ViewController::view() {
    if (loading_) {
        return view_; // loadView asking for what it has set so far
    }
    if (!view_) {
        // The flag makes a view() call from inside loadView return early instead of entering
        // loadView again.
        loading_ = true;
        loadView();
        // An override that sets no view still gets one the size of the screen's bounds, so view()
        // never returns null once loading is done.
        if (!view_) {
            view_ = std::make_shared<View>(Screen::main().bounds());
        }
        loading_ = false;
    }
    // Also for a view handed over with setView before anyone asked for it.
    if (!didLoad_) {
        // The flag is set before viewDidLoad so that an override calling view() again does not run
        // viewDidLoad twice.
        didLoad_ = true;
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    view_ = std::move(view);
}

void ViewController::loadView() {
    view_ = std::make_shared<View>(Screen::main().bounds());
}

// Walks up the presentation chain: an explicit window_, then the presenter's window, then whatever
// window holds the view, else null.
Window* ViewController::window() const {
    if (window_) {
        return window_;
    }
    if (presenting_) {
        return presenting_->window();
    }
    return view_ ? Window::windowOf(view_.get()) : nullptr;
}

void ViewController::presentViewController(std::shared_ptr<ViewController> controller,
                                           bool animated, std::function<void()> completion) {
    // Refuses a null controller, self-presentation, a second presentation from this controller and
    // a controller already presented elsewhere; each returns without ever calling the completion.
    if (!controller || controller.get() == this || presented_ || controller->presenting_) {
        return;
    }
    Window* win = window();
    if (!win) {
        return;
    }
    presented_ = controller;
    controller->presenting_ = this;
    // The presented controller gets the window and this controller's orientation, so its own
    // window() answers before its view is in any tree.
    controller->window_ = win;
    controller->orientation_ = orientation_;

    // A controller that shows itself another way gets no view and no appearance callbacks here,
    // but its completion still comes on a later pass, as on the ordinary path.
    if (controller->presentThroughOwnPresenter(animated)) {
        controller->ownPresentation_ = true;
        if (completion) {
            RunLoop::main().post(std::move(completion));
        }
        return;
    }

    // Only FullScreen tells this controller it disappears; OverFullScreen leaves it on screen and
    // sends it nothing.
    const bool covers = controller->style_ == ModalPresentationStyle::FullScreen;
    // This loads the presented view, so its viewDidLoad runs before the window shows it and before
    // viewWillAppear.
    const std::shared_ptr<View>& shown = controller->view();
    win->showControllerView(*controller, true);
    controller->viewWillAppear(animated);
    if (covers) {
        viewWillDisappear(animated);
    }

    // Weak pointers let the later pass notice either controller being destroyed; the presented one
    // is also checked for having been dismissed meanwhile.
    std::weak_ptr<ViewController> below = weak_from_this();
    std::weak_ptr<ViewController> above = controller;
    auto finish = [below, above, animated, covers, completion = std::move(completion)] {
        auto top = above.lock();
        if (!top || !top->presenting_) {
            return; // dismissed before it finished appearing
        }
        top->viewDidAppear(animated);
        if (covers) {
            if (auto under = below.lock(); under && under->view_ && !under->view_->isHidden()) {
                // The screen shows only the presented controller, over the window's black.
                under->view_->setHidden(true);
                top->hidPresentingView_ = true;
            }
            if (auto under = below.lock()) {
                under->viewDidDisappear(animated);
            }
        }
        if (completion) {
            completion();
        }
    };
    if (animated) {
        // The alpha is zeroed without animation so the fade starts from fully transparent.
        performWithoutAnimation([&] { shown->setAlpha(0); });
        animate(
            kTransitionDuration, [&] { shown->setAlpha(1); },
            [finish = std::move(finish)](bool) { finish(); });
    } else {
        RunLoop::main().post(std::move(finish));
    }
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    if (presented_) {
        dismissPresented(animated, std::move(completion));
    } else if (presenting_) {
        presenting_->dismissPresented(animated, std::move(completion));
    }
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
    // Held until the later pass: the dismissal is often asked for from inside the
    // presented controller's own button action.
    std::shared_ptr<ViewController> gone = std::move(presented_);
    presented_.reset();
    // A deeper chain is torn down from the top, without animation or completion, before gone
    // itself leaves.
    if (gone->presented_) {
        gone->dismissPresented(false, {});
    }
    gone->presenting_ = nullptr;

    // A self-presenting controller is asked to leave through its own presenter; only window_ is
    // cleared, on the next pass, and the lambda's capture keeps gone alive until then.
    if (gone->ownPresentation_) {
        gone->ownPresentation_ = false;
        gone->dismissThroughOwnPresenter();
        RunLoop::main().post([gone, completion = std::move(completion)] {
            gone->window_ = nullptr;
            if (completion) {
                completion();
            }
        });
        return;
    }

    const bool covered = gone->style_ == ModalPresentationStyle::FullScreen;
    gone->viewWillDisappear(animated);
    if (covered) {
        // The presenting view is shown again only if this presentation hid it, so a view hidden by
        // other code stays hidden.
        if (gone->hidPresentingView_ && view_) {
            view_->setHidden(false);
        }
        gone->hidPresentingView_ = false;
        viewWillAppear(animated);
    }

    std::weak_ptr<ViewController> below = weak_from_this();
    auto finish = [gone, below, animated, covered, completion = std::move(completion)] {
        if (gone->view_ && !gone->presenting_) { // unless presented again meanwhile
            gone->view_->removeFromSuperview();
            // The fade-out must not leave it invisible for a later presentation.
            performWithoutAnimation([&] { gone->view_->setAlpha(1); });
            gone->window_ = nullptr;
        }
        gone->viewDidDisappear(animated);
        if (covered) {
            if (auto under = below.lock()) {
                under->viewDidAppear(animated);
            }
        }
        if (completion) {
            completion();
        }
    };
    // Without animation, or without a view, the view leaves the tree at once and only the
    // callbacks wait for the next pass.
    if (animated && gone->view_) {
        std::shared_ptr<View> leaving = gone->view_;
        animate(
            kTransitionDuration, [&] { leaving->setAlpha(0); },
            [finish = std::move(finish)](bool) { finish(); });
    } else {
        if (gone->view_) {
            gone->view_->removeFromSuperview();
        }
        RunLoop::main().post(std::move(finish));
    }
}

// Called by a self-presenting controller once answered: it unlinks itself from its presenter
// without the disappear and appear callbacks that dismissPresented sends.
void ViewController::finishOwnPresentation() {
    if (!presenting_) {
        return;
    }
    ViewController* below = presenting_;
    presenting_ = nullptr;
    ownPresentation_ = false;
    std::shared_ptr<ViewController> gone = std::move(below->presented_);
    below->presented_.reset();
    // Released on a later pass, after whatever answered it has returned.
    RunLoop::main().post([gone] { gone->window_ = nullptr; });
}

} // namespace pf

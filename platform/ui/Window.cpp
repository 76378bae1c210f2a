/*
 * Holds the root view controller, installs its view once the window becomes visible, and turns
 * controller views and alert overlays to an orientation chosen from the device's.
 * makeKeyAndVisible installs the root view; viewDidAppear is posted to the main run loop and goes
 * out only if that controller is still root. Controller views shown over others are inserted below
 * the lowest overlay, so alerts stay on top. The first responder is a raw pointer that counts only
 * while its weak view is still in this window.
 */
#include "platform/ui/Window.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

namespace pf {

Window::Window() : Window(Screen::main().bounds()) {}

Window::Window(const Rect& frame) : View(frame) {
    // What shows around and behind full-screen content, as on the device.
    setBackgroundColor(Color::blackColor());
    // The callback captures this raw; the observer token is kept for the window's life.
    orientationObserver_ =
        Device::current().addOrientationObserver([this](int) { deviceOrientationChanged(); });
}

Window::~Window() {
    AlertPresenter::shared().windowWillGoAway(this);
    Application::shared().windowWillGoAway(this);
    if (root_) {
        root_->setWindow(nullptr);
    }
}

Window* Window::windowOf(const View* view) {
    if (!view) {
        return nullptr;
    }
    // A view's root is a Window only when the view sits in one; otherwise dynamic_cast yields
    // nullptr.
    return dynamic_cast<Window*>(const_cast<View*>(view)->rootView());
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    // Setting the same controller again does nothing, so no second appear call is sent.
    if (controller == root_) {
        return;
    }
    if (root_) {
        // The old view is removed only while it is still directly under this window.
        if (root_->isViewLoaded() && root_->view()->superview() == this) {
            root_->view()->removeFromSuperview();
        }
        root_->setWindow(nullptr);
    }
    root_ = std::move(controller);
    if (root_) {
        root_->setWindow(this);
        // Before the window is visible the controller is only attached; its view goes in at the
        // first showing.
        if (visible_) {
            installRootView();
        }
    }
}

void Window::makeKeyAndVisible() {
    Application::shared().setKeyWindow(this);
    setHidden(false);
    // visible_ keeps a second call from reinstalling the view and resending viewWillAppear.
    if (!visible_) {
        visible_ = true;
        installRootView();
    }
    AlertPresenter::shared().showPending();
}

bool Window::isKeyWindow() const {
    return Application::shared().keyWindow() == this;
}

void Window::installRootView() {
    if (!root_) {
        return;
    }
    // The view is loaded, oriented and put at index 0, beneath presented views and overlays,
    // before viewWillAppear.
    root_->view(); // loads it: the board is built here
    showControllerView(*root_, false);
    root_->viewWillAppear(false);
    std::weak_ptr<ViewController> shown = root_;
    std::weak_ptr<View> self = weak_from_this();
    // Weak captures, so a window or controller gone by the next pass, or a root replaced
    // meanwhile, hears nothing.
    RunLoop::main().post([self, shown] {
        auto window = std::static_pointer_cast<Window>(self.lock());
        auto controller = shown.lock();
        if (window && controller && controller == window->root_) {
            controller->viewDidAppear(false);
        }
    });
}

TextInput* Window::firstResponder() const {
    const auto view = firstResponderView_.lock();
    // The raw responder counts only while its view lives and is still inside this window.
    if (!firstResponder_ || !view || !view->isDescendantOfView(this)) {
        return nullptr;
    }
    return firstResponder_;
}

bool Window::setFirstResponder(TextInput* responder, View& view) {
    if (!view.isDescendantOfView(this)) {
        return false;
    }
    TextInput* current = firstResponder();
    if (current == responder) {
        return true;
    }
    if (current && !current->resignFirstResponder()) {
        return false;
    }
    firstResponder_ = responder;
    firstResponderView_ = view.weak_from_this();
    return true;
}

void Window::clearFirstResponder(const TextInput* responder) {
    // Clears only for the current responder, so a late call from an older one leaves a newer one
    // in place.
    if (firstResponder_ == responder) {
        firstResponder_ = nullptr;
        firstResponderView_.reset();
    }
}

ViewController* Window::topViewController() const {
    ViewController* top = root_.get();
    while (top && top->presentedViewController()) {
        top = top->presentedViewController();
    }
    return top;
}

int Window::interfaceOrientation() const {
    // Alerts ride on the controller below them and have no view of their own here.
    int orientation = InterfaceOrientationPortrait;
    // The last attached controller in the chain wins: a portrait root under an attached landscape
    // controller gives landscape.
    for (ViewController* c = root_.get(); c; c = c->presentedViewController()) {
        if (c->isViewLoaded() && c->view()->superview() == this) {
            orientation = c->interfaceOrientation();
        }
    }
    return orientation;
}

void Window::showControllerView(ViewController& controller, bool overOthers) {
    const std::shared_ptr<View>& view = controller.view();
    orientControllerView(controller);
    // Over others means just below the lowest overlay.
    insertSubviewAtIndex(view, overOthers ? firstOverlayIndex() : 0);
}

void Window::orientControllerView(ViewController& controller) {
    const int orientation = chooseInterfaceOrientation(controller.supportedInterfaceOrientations(),
                                                       Device::current().orientation(),
                                                       controller.interfaceOrientation());
    controller.setInterfaceOrientation(orientation);
    orientView(*controller.view(), orientation);
}

void Window::orientView(View& view, int orientation) const {
    Size size = bounds().size;
    // In landscape a 320×480 window gives the view 480×320 bounds, rotated and centred so it fills
    // the window.
    if (isLandscape(orientation)) {
        std::swap(size.width, size.height);
    }
    performWithoutAnimation([&] {
        view.setTransform(
            AffineTransform::makeRotation(rotationForInterfaceOrientation(orientation)));
        view.setBounds({view.bounds().origin, size});
        view.setCenter(bounds().center());
    });
}

void Window::deviceOrientationChanged() {
    for (ViewController* c = root_.get(); c; c = c->presentedViewController()) {
        if (c->isViewLoaded() && c->view()->superview() == this && c->shouldAutorotate()) {
            orientControllerView(*c);
        }
    }
    // Controllers are turned first, since interfaceOrientation reads their new orientation for the
    // overlays.
    for (View* overlay : overlays_) {
        orientView(*overlay, interfaceOrientation());
    }
}

void Window::addAlertOverlay(std::shared_ptr<View> overlay) {
    orientView(*overlay, interfaceOrientation());
    overlays_.push_back(overlay.get());
    addSubview(std::move(overlay));
}

void Window::removeAlertOverlay(View* overlay) {
    // Dropped from the list even when it is no longer a subview.
    std::erase(overlays_, overlay);
    if (overlay && overlay->superview() == this) {
        overlay->removeFromSuperview();
    }
}

size_t Window::firstOverlayIndex() const {
    const auto& views = subviews();
    for (size_t i = 0; i < views.size(); ++i) {
        if (std::find(overlays_.begin(), overlays_.end(), views[i].get()) != overlays_.end()) {
            return i;
        }
    }
    // With no overlays this is the end, so an insert goes on top.
    return views.size();
}

} // namespace pf

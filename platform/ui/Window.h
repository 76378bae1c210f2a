#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace pf {

class TextInput;
class ViewController;

// The top of a view tree on screen: shows its root view controller's view and
// the controllers presented over it, each turned to its interface orientation
// about the canvas centre, with alert overlays above everything. It keeps the
// first responder that the host's typing goes to. Make it with std::make_shared.
class Window : public View {
public:
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;

    const std::shared_ptr<ViewController>& rootViewController() const { return root_; }
    void setRootViewController(std::shared_ptr<ViewController> controller);
    // Becomes the application's key window and shows the root controller's view;
    // the controller hears viewDidAppear on a later pass.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    bool isVisible() const { return visible_; }

    // The window holding a view (nullptr when the view is in no window).
    static Window* windowOf(const View* view);

    // First responder: whoever takes typing now (nullptr if none, or if it left the window).
    TextInput* firstResponder() const;
    // Called by a responder becoming first; the previous one resigns first. False
    // when the previous one refuses or the view is not in this window.
    bool setFirstResponder(TextInput* responder, View& view);
    void clearFirstResponder(const TextInput* responder);

    // The orientation the frontmost controller is shown in.
    int interfaceOrientation() const;
    // The frontmost controller on screen (the root when nothing is presented).
    ViewController* topViewController() const;

    // Used by ViewController and the alert presenter.
    void showControllerView(ViewController& controller, bool overOthers);
    void orientControllerView(ViewController& controller);
    void addAlertOverlay(std::shared_ptr<View> overlay);
    void removeAlertOverlay(View* overlay);
    // Turns a full-canvas view to an orientation about the canvas centre.
    void orientView(View& view, int orientation) const;

private:
    void installRootView();
    void deviceOrientationChanged();
    size_t firstOverlayIndex() const;

    std::shared_ptr<ViewController> root_;
    bool visible_ = false;
    TextInput* firstResponder_ = nullptr;
    std::weak_ptr<View> firstResponderView_;
    std::vector<View*> overlays_;
    std::shared_ptr<void> orientationObserver_;
};

} // namespace pf

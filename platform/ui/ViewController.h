#pragma once

#include "platform/ui/InterfaceOrientation.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace pf {

class Window;

enum class ModalPresentationStyle {
    FullScreen,     // covers what presents it, which leaves the screen meanwhile
    OverFullScreen, // lies over what presents it, which stays on screen
};

// Owns a view, made on first access, and the controllers it presents modally.
// Make controllers with std::make_shared.
class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // Loads the view on first access: loadView (unless setView gave one), then viewDidLoad.
    const std::shared_ptr<View>& view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);

    // The default makes a plain view of the screen's bounds.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void didReceiveMemoryWarning() {}
    virtual unsigned supportedInterfaceOrientations() const { return InterfaceOrientationMaskAll; }
    virtual bool shouldAutorotate() const { return true; }

    // The orientation the view is shown in (portrait before it is shown).
    int interfaceOrientation() const { return orientation_; }
    void setInterfaceOrientation(int orientation) { orientation_ = orientation; }

    ModalPresentationStyle modalPresentationStyle() const { return style_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { style_ = style; }

    // Shows controller over this one, turned to the orientation it allows. The
    // presented controller's viewDidAppear and the completion come on a later
    // pass (after the animation when animated). Ignored while this controller
    // presents another one or when this one is in no window.
    void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                               std::function<void()> completion = {});
    // Takes away what this controller presents, or, if it presents nothing, this
    // controller from whoever presents it. The controller below hears
    // viewDidAppear on a later pass, then the completion runs.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    ViewController* presentedViewController() const { return presented_.get(); }
    ViewController* presentingViewController() const { return presenting_; }

    // The window this controller's view is shown in.
    Window* window() const;
    void setWindow(Window* window) { window_ = window; }

    static constexpr double kTransitionDuration = 0.3;

protected:
    // A controller that shows itself some other way (alerts) takes over here and
    // returns true.
    virtual bool presentThroughOwnPresenter(bool /*animated*/) { return false; }
    // Called when such a controller is dismissed by code rather than answered.
    virtual void dismissThroughOwnPresenter() {}
    // Lets such a controller end its presentation once answered.
    void finishOwnPresentation();

private:
    void dismissPresented(bool animated, std::function<void()> completion);

    std::shared_ptr<View> view_;
    std::shared_ptr<ViewController> presented_;
    ViewController* presenting_ = nullptr;
    Window* window_ = nullptr;
    int orientation_ = InterfaceOrientationPortrait;
    ModalPresentationStyle style_ = ModalPresentationStyle::FullScreen;
    bool hidPresentingView_ = false;
    bool ownPresentation_ = false;
    bool loading_ = false;
    bool didLoad_ = false;
};

} // namespace pf

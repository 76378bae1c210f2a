/*
 * Runs each showing of the promotion page. show builds a dimming shade and a centred 320×480 panel
 * holding a web view under a cover picture, then slides the panel in. When the page finishes
 * loading, the cover swings open about its nail. close swings it shut, slides the panel away and
 * ends in finishClose, which tells the delegate. visit_ numbers the showings, closing_ and isOpen_
 * keep steps from running twice, and every delayed callback goes through forVisit so it acts only
 * on the showing that scheduled it. Each navigation the web view asks about is judged by
 * PromoleafLinkPolicy, and the decision is carried out here.
 */
#include "promotion/Promoleaf.h"

#include "promotion/PromoleafSDCont.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlParts.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Touch.h"

namespace {

constexpr double kCoverAngle = 1.7453293; // 100 degrees
constexpr pf::Rect kSweepAtRest{-123, 0, 123, 7};
constexpr pf::Rect kSweepAtEnd{167, 0, 123, 7};

// Delayed work and animation completions of one showing reach the page only
// while it lives and is still showing that same visit.
template <typename Work>
std::function<void()> forVisit(Promoleaf& page, uint64_t visit, Work work) {
    // Holds the page weakly, so a pending animation or timer does not keep a dismissed page alive.
    // The visit number is checked as well, because finishClose bumps it.
    std::weak_ptr<pf::View> weak = page.weak_from_this();
    return [weak, visit, work]() {
        auto alive = std::static_pointer_cast<Promoleaf>(weak.lock());
        if (alive && alive->visitNumber() == visit) {
            work(*alive);
        }
    };
}

} // namespace

Promoleaf::Promoleaf() = default;

Promoleaf::~Promoleaf() = default;

std::shared_ptr<Promoleaf> Promoleaf::initWithDelegate(std::weak_ptr<PromoleafDelegate> delegate) {
    auto page = std::make_shared<Promoleaf>();
    page->setFrame(PromoleafSDCont::screenRect());
    page->delegate_ = std::move(delegate);
    page->PLbuttonMode_ = 0;
    page->PLbuttonStyle_ = 0;
    page->PLbuttonURL_ = std::string();
    page->isOpen_ = false;
    PromoleafSDCont::setGUITheme(0);
    return page;
}

std::shared_ptr<Promoleaf> Promoleaf::self() {
    return std::static_pointer_cast<Promoleaf>(shared_from_this());
}

pf::Rect Promoleaf::panelFrame() {
    const double width = PromoleafSDCont::screenWidth(false);
    const double height = PromoleafSDCont::screenHeight(false);
    // Centres a fixed 320×480 panel. For example, on a 1024×768 screen it sits at (352, 144).
    return {(width - 320) / 2, (height - 480) / 2, 320, 480};
}

bool Promoleaf::hasPageAddress() const {
    // Only a web address with a host can be shown. A mailto address passes isOpenableOutside, but
    // it is excluded here.
    return PLbuttonURL_ && PromoleafLinkPolicy::isOpenableOutside(*PLbuttonURL_) &&
           pf::urlScheme(*PLbuttonURL_) != "mailto";
}

void Promoleaf::show() {
    if (!hasPageAddress() || isShown()) {
        return;
    }
    // A new visit number makes callbacks still queued from an earlier showing do nothing.
    ++visit_;
    closing_ = false;

    shade = std::make_shared<pf::View>(frame());
    shade->setBackgroundColor(pf::Color::blackColor());
    shade->setAlpha(0);
    addSubview(shade);

    pannel = std::make_shared<pf::View>(panelFrame());
    addSubview(pannel);

    backPage = std::make_shared<pf::ImageView>(pf::Rect{0, 0, 320, 480});
    backPage->setImage(PromoleafSDCont::imageNamed("PromoleafBackPageClean.png"));
    pannel->addSubview(backPage);

    const pf::Rect back = backPage->frame();
    // Insets the web view in the back picture. With the 320×480 back, it lands at {27, 39, 266,
    // 390}.
    webView = std::make_shared<pf::WebView>(
        pf::Rect{back.x() + 27, back.y() + 39, back.width() - 54, back.height() - 90});
    webView->setCornerRadius(5);
    webView->setClipsToBounds(true);
    webView->setOpaque(false);
    webView->setBackgroundColor(pf::Color::clearColor());
    webView->setDelegate(std::weak_ptr<pf::WebViewDelegate>(self()));
    for (const auto& sub : webView->subviews()) {
        if (auto* scroll = dynamic_cast<pf::ScrollView*>(sub.get())) {
            scroll->setBounces(false);
        }
    }
    // The request goes out before the cover is laid over the web view, so loading starts while the
    // cover hides the page.
    gotoURLParamsMethod(appendParamsToURL(*PLbuttonURL_), "", "GET");
    pannel->addSubview(webView);

    frontPage = std::make_shared<pf::ImageView>(back);
    frontPage->setImage(PromoleafSDCont::imageNamed("PromoleafFrontPage.png"));
    pannel->addSubview(frontPage);

    progressClip = std::make_shared<pf::View>(pf::Rect{76, 146, 167, 10});
    progressClip->setClipsToBounds(true);
    frontPage->addSubview(progressClip);
    // The 123-point sweep starts just left of the 167-point clip, covering x from -123 to 0. It
    // moves to x = 167, just past the right edge, so each pass crosses the whole clip.
    progressIndicator = std::make_shared<pf::ImageView>(kSweepAtRest);
    progressIndicator->setImage(PromoleafSDCont::imageNamed("PromoleafBlisk.png"));
    progressClip->addSubview(progressIndicator);
    animateProgressIndicator();

    nail = std::make_shared<pf::ImageView>(
        pf::Rect{back.x() + 20, back.y() + back.height() - 39, 21, 21});
    nail->setImage(PromoleafSDCont::imageNamed("PromoleafNail.png"));
    pannel->addSubview(nail);

    closeButton = pf::Button::buttonWithType(pf::ButtonType::Custom);
    closeButton->setFrame(pf::Rect{pannel->frame().width() / 2 - 18, -8, 36, 40});
    closeButton->setBackgroundImage(PromoleafSDCont::imageNamed("PromoleafClose.png"),
                                    pf::ControlStateNormal);
    // The button holds the page weakly, so the page is not kept alive through its own close
    // button.
    std::weak_ptr<pf::View> weak = weak_from_this();
    closeButton->addTarget(
        [weak] {
            if (auto page = std::static_pointer_cast<Promoleaf>(weak.lock())) {
                page->close();
            }
        },
        pf::ControlEventTouchUpInside);
    pannel->addSubview(closeButton);

    const pf::Rect inPlace = pannel->frame();
    // The panel starts one height above its place and drops in over 0.6 s while the shade darkens
    // to 0.7.
    pannel->setFrame(pf::Rect{inPlace.x(), -inPlace.height(), inPlace.width(), inPlace.height()});
    pf::animate(0.6, [&] {
        shade->setAlpha(0.7);
        pannel->setFrame(inPlace);
    });
}

void Promoleaf::gotoURLParamsMethod(const std::string& address, const std::string&,
                                    const std::string& method) {
    // Parameters would go in a request body; GET has none, and nothing here sends any.
    pf::URLRequest request;
    request.url = address;
    request.method = method;
    request.timeoutInterval = 60;
    webView->loadRequest(request);
}

void Promoleaf::animateProgressIndicator() {
    if (!progressIndicator) {
        return;
    }
    // Puts the sweep back at its start without animation before each pass, so every pass runs left
    // to right.
    pf::performWithoutAnimation([&] { progressIndicator->setFrame(kSweepAtRest); });
    pf::animate(
        1.3, [&] { progressIndicator->setFrame(kSweepAtEnd); },
        [run = forVisit(*this, visit_, [](Promoleaf& page) {
             if (!page.isOpen_) {
                 pf::RunLoop::main().performAfter(
                     0.1, forVisit(page, page.visitNumber(),
                                   [](Promoleaf& again) { again.animateProgressIndicator(); }));
             }
         })](bool) { run(); });
}

void Promoleaf::webViewDidFinishLoad(pf::WebView&) {
    // A finished load during the close chain is ignored, so the cover does not swing open while
    // closing.
    if (!progressIndicator || closing_) {
        return;
    }
    pf::animate(
        0.3, [&] { progressIndicator->setAlpha(0); },
        [run = forVisit(*this, visit_, [](Promoleaf& page) {
             // The flags are read again after the 0.3 s fade, because the page may have opened or
             // begun closing meanwhile.
             if (!page.isOpen_ && !page.closing_) {
                 pf::RunLoop::main().performAfter(
                     0.3, forVisit(page, page.visitNumber(),
                                   [](Promoleaf& again) { again.openPage(); }));
             }
         })](bool) { run(); });
}

void Promoleaf::webViewDidFailLoadWithError(pf::WebView&, const std::string&) {}

void Promoleaf::openPage() {
    if (isOpen_ || closing_ || !isShown()) {
        return;
    }
    isOpen_ = true;
    const pf::Rect cover = frontPage->frame();
    const pf::Point pin = nail->center();
    // Sets the anchor to the nail's centre as a fraction of the cover. With the 320×480 cover and
    // the nail centred at (30.5, 451.5), the anchor is about (0.095, 0.941), so the 100-degree
    // turn pivots on the nail.
    frontPage->setAnchorPoint(
        pf::Point{(pin.x - cover.x()) / cover.width(), (pin.y - cover.y()) / cover.height()});
    // Setting the frame again after moving the anchor keeps the cover lying over the back picture.
    frontPage->setFrame(backPage->frame());
    pf::animate(0.8,
                [&] { frontPage->setTransform(pf::AffineTransform::makeRotation(kCoverAngle)); });
}

void Promoleaf::close() {
    if (closing_) {
        return; // one close chain per visit
    }
    if (!isShown()) {
        // Nothing was built (no page address): let the owner take the page away.
        if (superview()) {
            // closing_ is set before posting, so a second close in the meantime returns early.
            // finishClose runs later, from the main run loop, not inside this call.
            closing_ = true;
            pf::RunLoop::main().post(
                forVisit(*this, visit_, [](Promoleaf& page) { page.finishClose(); }));
        }
        return;
    }
    closing_ = true;
    slidePictureOfPage();
    // The chain has three stages. The cover swings shut over 0.6 s, then the shade fades and the
    // panel slides up over 0.6 s, then finishClose runs. Each stage is wrapped by forVisit, so a
    // chain whose visit has ended stops where it is.
    const uint64_t visit = visit_;
    pf::animate(
        0.6, [&] { frontPage->setTransform(pf::AffineTransform::identity()); },
        [step = forVisit(*this, visit, [](Promoleaf& page) {
             const pf::Rect r = page.pannel->frame();
             pf::animate(
                 0.6,
                 [&] {
                     page.shade->setAlpha(0);
                     page.pannel->setFrame(pf::Rect{r.x(), -r.height(), r.width(), r.height()});
                 },
                 [end = forVisit(page, page.visitNumber(),
                                 [](Promoleaf& last) { last.finishClose(); })](bool) { end(); });
         })](bool) { step(); });
    // isOpen_ clears as the chain starts, not when it ends. Meanwhile closing_ keeps openPage from
    // setting it again.
    isOpen_ = false;
}

void Promoleaf::slidePictureOfPage() {
    if (!webView || !pannel || webView->isHidden()) {
        return;
    }
    // The page leaves as it looked when closing began: the frames of the close chain copy
    // this picture instead of drawing the page, whatever it still loads meanwhile.
    auto picture = std::make_shared<pf::ImageView>(webView->frame());
    picture->setImage(pf::Image::fromView(*webView));
    picture->setCornerRadius(webView->cornerRadius());
    picture->setClipsToBounds(true);
    pannel->insertSubviewAbove(picture, webView.get());
    webView->setHidden(true);
}

// Stops loading and drops the web view's delegate before the views are released, so no load
// callback reaches the dismantled page.
void Promoleaf::finishClose() {
    if (webView) {
        webView->stopLoading();
        webView->setDelegate({});
    }
    if (pannel) {
        pannel->removeFromSuperview();
    }
    if (shade) {
        shade->removeFromSuperview();
    }
    shade.reset();
    pannel.reset();
    backPage.reset();
    webView.reset();
    frontPage.reset();
    nail.reset();
    progressIndicator.reset();
    progressClip.reset();
    closeButton.reset();
    ++visit_; // whatever this visit still had scheduled now does nothing
    closing_ = false;
    // The delegate is told last, after the views are gone and closing_ is clear, so it may remove
    // the page or show it again.
    if (auto delegate = delegate_.lock()) {
        delegate->PromoleafClosed(*this);
    }
}

void Promoleaf::playerWillExitFullscreen() {
    close();
}

void Promoleaf::playbackDidEnd() {
    close();
}

void Promoleaf::cancelButtonAction() {
    close();
}

// On each layout pass, keeps the panel centred on the screen and the shade over the whole page.
// Each one is reset only when it differs.
void Promoleaf::layoutSubviews() {
    if (pannel) {
        const pf::Point middle{PromoleafSDCont::screenWidth(false) / 2,
                               PromoleafSDCont::screenHeight(false) / 2};
        if (pannel->center() != middle) {
            pannel->setCenter(middle);
        }
    }
    if (shade && shade->frame() != bounds()) {
        shade->setFrame(bounds());
    }
}

// Only a touch outside the panel's frame closes the page. Touches inside the panel are left to its
// contents.
void Promoleaf::touchesEnded(pf::Touch& touch) {
    const pf::Point p = touch.locationInView(this);
    const pf::Rect r = pannel ? pannel->frame() : pf::Rect{};
    if (p.x < r.minX() || p.x > r.maxX() || p.y < r.minY() || p.y > r.maxY()) {
        close();
    }
}

bool Promoleaf::webViewShouldStartLoadWithRequestNavigationType(pf::WebView&,
                                                                const pf::URLRequest& request,
                                                                pf::WebViewNavigationType type,
                                                                bool mainFrame) {
    PromoleafNavigation navigation;
    navigation.url = request.url;
    navigation.mainFrame = mainFrame;
    navigation.linkClicked = type == pf::WebViewNavigationType::LinkClicked;
    // The web view loads the address only when the decision says load. Closing, opening outside
    // and the delegate action are carried out whatever is returned.
    const PromoleafLinkDecision decision = PromoleafLinkPolicy::decide(navigation);
    applyLinkDecision(decision);
    return decision.load;
}

// Closing starts first, then the outside address opens, then the delegate hears the action. So a
// "dialog" link has already begun closing the page when the delegate is told.
void Promoleaf::applyLinkDecision(const PromoleafLinkDecision& decision) {
    if (decision.close) {
        close();
    }
    if (decision.openURL) {
        pf::Application::shared().openURL(*decision.openURL);
    }
    if (decision.action) {
        if (auto delegate = delegate_.lock()) {
            delegate->PromoleafAction(*decision.action);
        }
    }
}

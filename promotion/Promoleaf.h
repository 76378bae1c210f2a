#pragma once

#include "promotion/PromoleafDelegate.h"
#include "promotion/PromoleafLinkPolicy.h"
#include "promotion/PromoleafSettings.h"

#include "platform/foundation/PlistValue.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The promotion page: asks the promotion server whether and how the board shows
// its promotion button (PromoleafRequest.cpp), and shows the book-like page with
// the server's web page over the board (PromoleafPage.cpp).
class Promoleaf : public pf::View, public pf::WebViewDelegate {
public:
    using SuccessCallback = std::function<void(Promoleaf& page)>;
    using FailureCallback = std::function<void(const std::string& error)>;

    // The page covers the container's screen rectangle; the delegate is not owned.
    static std::shared_ptr<Promoleaf> initWithDelegate(std::weak_ptr<PromoleafDelegate> delegate);
    Promoleaf();
    ~Promoleaf() override;

    void setDelegate(std::weak_ptr<PromoleafDelegate> delegate) { delegate_ = std::move(delegate); }

    // --- Class-level operations (PromoleafRequest.cpp)
    static std::string getMD5FromString(const std::string& text);
    static std::string getAdvertisingIdentifier();
    static std::string getIdentifierForVendor();
    static std::string getSystemVersion();
    static bool isJailbroken();
    // The percent-encoded app parameters, with the digest made for server.
    static std::string getAppParams(const std::optional<std::string>& customString);
    static std::string getAppParamsForServer(const std::optional<std::string>& customString,
                                             const PromoleafServer& server);
    static void promoleafEventActionLabel(const std::optional<std::string>& event,
                                          const std::optional<std::string>& action,
                                          const std::optional<std::string>& label);
    static void promoleafGoalActionLabel(const std::optional<std::string>& goal,
                                         const std::optional<std::string>& action,
                                         const std::optional<std::string>& label);
    static void
    promoleafActivateTokenWithSenderAndReceiver(const std::optional<std::string>& sender,
                                                const std::optional<std::string>& receiver);
    static std::string affiliateToken();
    // The fixed pieces of the av and ver parameters.
    static std::string versionParameter(const std::string& shortVersion);
    static constexpr double kComponentVersion = 2.31;

    // --- Request and answer (PromoleafRequest.cpp)
    // The page address with the app parameters, when it lies on the configured
    // server over https; any other address is given back unchanged.
    std::string appendParamsToURL(const std::string& address) const;
    // Resets the answer state, sends the request (when a server is configured) and
    // calls one of the call-backs on the main thread once the answer is handled.
    void sendPromoleafRequestwithSuccessFailureCalledAfterClosed(SuccessCallback success,
                                                                 FailureCallback failure,
                                                                 bool afterClosed);
    // Applies an answer body as the request does (also used by tests).
    void handlePromoleafAnswer(const std::vector<uint8_t>& body, const std::string& error,
                               const SuccessCallback& success, const FailureCallback& failure);

    const std::optional<std::string>& PLCustomAppString() const { return PLCustomAppString_; }
    void setPLCustomAppString(std::optional<std::string> text) {
        PLCustomAppString_ = std::move(text);
    }
    uint32_t PLbuttonMode() const { return PLbuttonMode_; }
    void setPLbuttonMode(uint32_t mode) { PLbuttonMode_ = mode; }
    uint32_t PLbuttonStyle() const { return PLbuttonStyle_; }
    void setPLbuttonStyle(uint32_t style) { PLbuttonStyle_ = style; }
    const std::optional<std::string>& PLbuttonURL() const { return PLbuttonURL_; }
    void setPLbuttonURL(std::optional<std::string> url) { PLbuttonURL_ = std::move(url); }
    const std::optional<nlohmann::json>& lastResponse() const { return lastResponse_; }
    void setLastResponse(std::optional<nlohmann::json> response) {
        lastResponse_ = std::move(response);
    }
    const std::optional<pf::PlistDictionary>& PLCustomParams() const { return PLCustomParams_; }
    void setPLCustomParams(std::optional<pf::PlistDictionary> params) {
        PLCustomParams_ = std::move(params);
    }
    // True when the page address is one the page will show (http or https).
    bool hasPageAddress() const;

    // --- The page (PromoleafPage.cpp)
    void show();
    void close();
    bool isOpen() const { return isOpen_; }
    void setIsOpen(bool open) { isOpen_ = open; }
    // Shown: from show until the close chain has ended.
    bool isShown() const { return pannel != nullptr; }
    bool isClosing() const { return closing_; }
    // Rises with every showing and every end of a close chain.
    uint64_t visitNumber() const { return visit_; }
    void playerWillExitFullscreen();
    void playbackDidEnd();
    void cancelButtonAction();

    void layoutSubviews() override;
    void touchesEnded(pf::Touch& touch) override;

    // pf::WebViewDelegate: the link policy and the load's end.
    bool webViewShouldStartLoadWithRequestNavigationType(pf::WebView& webView,
                                                         const pf::URLRequest& request,
                                                         pf::WebViewNavigationType type,
                                                         bool mainFrame) override;
    void webViewDidFinishLoad(pf::WebView& webView) override;
    void webViewDidFailLoadWithError(pf::WebView& webView, const std::string& error) override;

    // --- Views while shown, in declaration order after the delegate
    std::shared_ptr<pf::View> shade;
    std::shared_ptr<pf::View> pannel;
    std::shared_ptr<pf::ImageView> backPage;
    std::shared_ptr<pf::ImageView> frontPage;
    std::shared_ptr<pf::ImageView> nail;
    std::shared_ptr<pf::WebView> webView;
    std::shared_ptr<pf::ImageView> progressIndicator;
    std::shared_ptr<pf::View> progressClip;
    std::shared_ptr<pf::Button> closeButton;

    // The panel's place when in place: centred in the portrait screen.
    static pf::Rect panelFrame();

private:
    std::shared_ptr<Promoleaf> self();
    void gotoURLParamsMethod(const std::string& address, const std::string& params,
                             const std::string& method);
    void animateProgressIndicator();
    void openPage();
    // Puts a picture of the web view in its place for the close chain.
    void slidePictureOfPage();
    void finishClose();
    void applyLinkDecision(const PromoleafLinkDecision& decision);

    std::weak_ptr<PromoleafDelegate> delegate_;
    bool isOpen_ = false;
    std::optional<std::string> PLCustomAppString_;
    uint32_t PLbuttonMode_ = 0;
    uint32_t PLbuttonStyle_ = 0;
    std::optional<std::string> PLbuttonURL_ = std::string();
    std::optional<nlohmann::json> lastResponse_;
    std::optional<pf::PlistDictionary> PLCustomParams_;

    bool closing_ = false;
    uint64_t visit_ = 0; // counts showings; delayed work of an earlier one does nothing
};

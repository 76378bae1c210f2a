#pragma once

#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pf {

class HtmlDocumentView;
class Image;
class WebView;

// How a load came about (the toolkit's navigation types).
enum class WebViewNavigationType {
    LinkClicked,
    FormSubmitted,
    BackForward,
    Reload,
    FormResubmitted,
    Other
};

struct URLRequest {
    std::string url;
    std::string method = "GET"; // only GET is sent
    double timeoutInterval = 60.0;
};

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Asked before every load of a document, the first one included; false cancels it.
    virtual bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const URLRequest&,
                                                                 WebViewNavigationType,
                                                                 bool /*mainFrame*/) {
        return true;
    }
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoadWithError(WebView&, const std::string& /*error*/) {}
};

// A web page in a view: fetches the document over http or https with the shared
// HttpSession, lays out its HTML and CSS with litehtml and draws it with cairo and
// pango, with the page's images, in a scroll view for long pages. A click on a link
// is offered to the delegate as a main-frame navigation. Scripts do not run.
class WebView : public View {
public:
    // Most bytes an image of the page may have, and most pixels along a side.
    static constexpr size_t kMaxImageBytes = 4u << 20;
    static constexpr int kMaxImageSide = 4096;

    WebView();
    explicit WebView(const Rect& frame);
    ~WebView() override;

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    ScrollView& scrollView() const { return *scrollView_; }

    void loadRequest(const URLRequest& request);
    // A document given directly, with the address its relative links start from.
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void stopLoading();
    bool isLoading() const { return loading_; }

    // The address of the document shown (or being loaded).
    const std::string& currentURL() const { return currentURL_; }
    // The document's laid-out height, 0 before one is shown.
    double documentHeight() const;
    // The page's title, from its <title>.
    std::string title() const;

    // Follows a link as a click would (the delegate is asked first).
    void activateLink(const std::string& absoluteURL);

    void layoutSubviews() override;

    // A PNG image decoded from bytes, refused when larger than the limits above.
    static std::shared_ptr<Image> decodeImage(const std::vector<uint8_t>& bytes);

private:
    void setUp();
    bool askDelegate(const URLRequest& request, WebViewNavigationType type);
    void startLoad(const URLRequest& request);
    void showDocument(const std::string& html, const std::string& baseURL, uint64_t generation);
    void fetchImages(uint64_t generation);
    void imageArrived(uint64_t generation, const std::string& url, std::shared_ptr<Image> image);
    void finishLoad(uint64_t generation);
    void failLoad(uint64_t generation, const std::string& error);
    void relayout();

    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<HtmlDocumentView> documentView_;
    std::string currentURL_;
    uint64_t generation_ = 0;
    bool loading_ = false;
    int imagesPending_ = 0;
};

} // namespace pf

#pragma once

#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pf {

class HtmlDocumentView;
class HtmlLayout;
class HtmlWorkTicket;
class Image;
class WebView;
struct HttpResponse;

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
//
// Parsing, layout and image decoding run on the layout worker (HtmlLayoutWorker): the page
// is first bounded (boundedHtml), then built into an HtmlLayout there and handed over whole
// through the main queue; the page is drawn on the drawing thread (HtmlDocumentView), and the
// main thread only copies the drawn picture and tests taps.
// A page is shown at once without its images and laid out again, on the worker, when the
// images have come; the delegate hears of the finished load after that.
class WebView : public View {
public:
    // Most bytes an image of the page may have, and most pixels along a side.
    static constexpr size_t kMaxImageBytes = 4u << 20;
    static constexpr int kMaxImageSide = 4096;
    // Decoded pixels of one page together (4 bytes a pixel, charged at the full size read
    // from the image's header before decoding); images past it are left out.
    static constexpr size_t kImageBudgetBytes = 64u << 20;
    // Images larger than this on a side are kept scaled down (they keep their size in points).
    static constexpr int kMaxKeptImageSide = 1024;
    // Images fetched or decoded at the same time.
    static constexpr int kMaxImagesInFlight = 4;
    // Seconds the worker may spend laying out a page; past them the page is abandoned and
    // its plain text shown instead (the load fails quietly when even that does not fit).
    static constexpr double kLayoutSeconds = 3.0;

    WebView();
    explicit WebView(const Rect& frame);
    ~WebView() override;

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    ScrollView& scrollView() const { return *scrollView_; }

    void loadRequest(const URLRequest& request);
    // A document given directly, with the address its relative links start from.
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void stopLoading();
    void setLayoutTimeBudget(double seconds) { layoutSeconds_ = seconds; }
    bool isLoading() const { return loading_; }

    // The address of the document shown (or being loaded).
    const std::string& currentURL() const { return currentURL_; }
    // The document's laid-out height, 0 before one is shown.
    double documentHeight() const;
    // The page's title, from its <title>.
    std::string title() const;
    // Decoded image bytes charged to the page shown, and the images it holds.
    size_t decodedImageBytes() const { return imageBytes_; }
    size_t imageCount() const { return images_.size(); }
    HtmlDocumentView& documentView() const { return *documentView_; }

    // Follows a link as a click would (the delegate is asked first).
    void activateLink(const std::string& absoluteURL);

    void layoutSubviews() override;

    // A PNG image decoded from bytes, refused when larger than the limits above; one larger
    // than kMaxKeptImageSide on a side comes back scaled down.
    static std::shared_ptr<Image> decodeImage(const std::vector<uint8_t>& bytes);
    // The pixel size a PNG's header claims, when it is within the limits above.
    static std::optional<std::pair<int, int>> pngSize(const std::vector<uint8_t>& bytes);

private:
    void setUp();
    bool askDelegate(const URLRequest& request, WebViewNavigationType type);
    void startLoad(const URLRequest& request);
    void beginLoad(const std::string& url);
    void parseDocument(std::shared_ptr<const std::string> html, const std::string& baseURL);
    void documentArrived(uint64_t generation, std::shared_ptr<HtmlLayout> layout,
                         std::shared_ptr<const std::string> boundedHtml);
    void fetchImages(uint64_t generation);
    void imageFetched(uint64_t generation, const std::string& url, HttpResponse response);
    void imageDecoded(uint64_t generation, const std::string& url, std::shared_ptr<Image> image,
                      size_t charged);
    void imageSettled(uint64_t generation);
    void relayout(bool finishes);
    void layoutArrived(uint64_t generation, std::shared_ptr<HtmlLayout> layout, bool finishes);
    void showLayout(std::shared_ptr<HtmlLayout> layout);
    void finishLoad(uint64_t generation);
    void failLoad(uint64_t generation, const std::string& error);
    // The same on a later turn of the loop, as the delegate hears of other failures: never
    // from inside the call that found it (a frame, the start of a load).
    void failLoadLater(uint64_t generation, std::string error);
    int visibleWidth() const;
    int visibleHeight() const;

    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<HtmlDocumentView> documentView_;
    std::string currentURL_;
    uint64_t generation_ = 0;
    bool loading_ = false;
    // The load under way or shown: its results are posted while its ticket is live.
    std::shared_ptr<HtmlWorkTicket> ticket_;
    std::shared_ptr<const std::string> boundedHtml_;
    std::string baseURL_;
    std::map<std::string, std::shared_ptr<Image>> images_;
    std::deque<std::string> imageQueue_;
    size_t imageBytes_ = 0;
    int imagesInFlight_ = 0;
    int imagesPending_ = 0;
    int requestedWidth_ = 0; // of the layout last asked of the worker
    double layoutSeconds_ = kLayoutSeconds;
};

} // namespace pf

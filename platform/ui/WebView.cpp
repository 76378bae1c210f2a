#include "platform/ui/WebView.h"

#include "platform/foundation/HttpSession.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlParts.h"
#include "platform/ui/HtmlContainer.h"
#include "platform/ui/HtmlDocumentView.h"
#include "platform/ui/Image.h"

#include <cairo.h>

#include <cmath>
#include <cstring>

namespace pf {

namespace {

struct ByteReader {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<ByteReader*>(closure);
    if (reader->bytes->size() - reader->at < length) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(data, reader->bytes->data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool isWebAddress(const std::string& url) {
    const std::string scheme = urlScheme(url);
    return (scheme == "http" || scheme == "https") && parseUrl(url).has_value();
}

} // namespace

std::shared_ptr<Image> WebView::decodeImage(const std::vector<uint8_t>& bytes) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The header chunk comes first: length, "IHDR", width, height.
    if (bytes.size() < 33 || bytes.size() > kMaxImageBytes ||
        std::memcmp(bytes.data(), kSignature, 8) != 0 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        return nullptr;
    }
    const uint32_t width = bigEndian32(bytes.data() + 16);
    const uint32_t height = bigEndian32(bytes.data() + 20);
    if (width == 0 || height == 0 || width > uint32_t(kMaxImageSide) ||
        height > uint32_t(kMaxImageSide)) {
        return nullptr;
    }
    ByteReader reader{&bytes};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(&readBytes, &reader);
    std::shared_ptr<Image> image;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        image = std::make_shared<Image>(surface, 1.0);
    }
    cairo_surface_destroy(surface);
    return image;
}

WebView::WebView() {
    setUp();
}

WebView::WebView(const Rect& frame) : View(frame) {
    setUp();
}

WebView::~WebView() = default;

void WebView::setUp() {
    scrollView_ = std::make_shared<ScrollView>(bounds());
    scrollView_->setShowsHorizontalScrollIndicator(false);
    documentView_ = std::make_shared<HtmlDocumentView>();
    scrollView_->addSubview(documentView_);
    addSubview(scrollView_);
    // The document view lives as long as this view; the handler cannot outlive it.
    documentView_->setLinkHandler([this](const std::string& url) { activateLink(url); });
}

void WebView::layoutSubviews() {
    scrollView_->setFrame(bounds());
    const int width = static_cast<int>(std::lround(bounds().width()));
    if (documentView_->hasDocument() && width != documentView_->laidOutWidth()) {
        relayout();
    }
}

void WebView::relayout() {
    const int width = static_cast<int>(std::lround(bounds().width()));
    const int visibleHeight = static_cast<int>(std::lround(bounds().height()));
    const int height = documentView_->layOut(width, visibleHeight);
    scrollView_->setContentSize(Size{double(width), double(height)});
    const Point most = scrollView_->maximumContentOffset();
    const Point offset = scrollView_->contentOffset();
    if (offset.y > most.y || offset.x > most.x) {
        scrollView_->setContentOffset(
            Point{std::min(offset.x, most.x), std::min(offset.y, most.y)});
    }
}

double WebView::documentHeight() const {
    return documentView_->documentHeight();
}

std::string WebView::title() const {
    return documentView_->container() ? documentView_->container()->caption() : "";
}

bool WebView::askDelegate(const URLRequest& request, WebViewNavigationType type) {
    if (auto delegate = delegate_.lock()) {
        return delegate->webViewShouldStartLoadWithRequestNavigationType(*this, request, type,
                                                                         true);
    }
    return true;
}

void WebView::loadRequest(const URLRequest& request) {
    if (askDelegate(request, WebViewNavigationType::Other)) {
        startLoad(request);
    }
}

void WebView::activateLink(const std::string& absoluteURL) {
    URLRequest request;
    request.url = absoluteURL;
    if (askDelegate(request, WebViewNavigationType::LinkClicked)) {
        startLoad(request);
    }
}

void WebView::stopLoading() {
    ++generation_;
    loading_ = false;
    imagesPending_ = 0;
}

void WebView::startLoad(const URLRequest& request) {
    const uint64_t generation = ++generation_;
    loading_ = true;
    imagesPending_ = 0;
    currentURL_ = request.url;
    if (!isWebAddress(request.url) || request.method != "GET") {
        RunLoop::main().post([weak = weak_from_this(), generation] {
            if (auto self = std::static_pointer_cast<WebView>(weak.lock())) {
                self->failLoad(generation, "unsupported address");
            }
        });
        return;
    }
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().performAfter(request.timeoutInterval, [weak, generation] {
        if (auto self = std::static_pointer_cast<WebView>(weak.lock())) {
            self->failLoad(generation, "the page took too long to load");
        }
    });
    const std::string url = request.url;
    HttpSession::shared().get(url, [weak, generation, url](HttpResponse response) {
        auto self = std::static_pointer_cast<WebView>(weak.lock());
        if (!self || generation != self->generation_) {
            return;
        }
        if (!response.error.empty()) {
            self->failLoad(generation, response.error);
            return;
        }
        const std::string html(response.body.begin(), response.body.end());
        self->showDocument(html, url, generation);
    });
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    const uint64_t generation = ++generation_;
    loading_ = true;
    imagesPending_ = 0;
    currentURL_ = baseURL;
    showDocument(html, baseURL, generation);
}

void WebView::showDocument(const std::string& html, const std::string& baseURL,
                           uint64_t generation) {
    layoutIfNeeded();
    const int width = static_cast<int>(std::lround(bounds().width()));
    const int visibleHeight = static_cast<int>(std::lround(bounds().height()));
    documentView_->setDocument(html, baseURL, width, visibleHeight);
    scrollView_->setContentOffset(Point{0, 0});
    relayout();
    fetchImages(generation);
    if (imagesPending_ == 0) {
        // Like the platform's view, tell the delegate on a later turn of the loop.
        RunLoop::main().post([weak = weak_from_this(), generation] {
            if (auto self = std::static_pointer_cast<WebView>(weak.lock())) {
                self->finishLoad(generation);
            }
        });
    }
}

void WebView::fetchImages(uint64_t generation) {
    HtmlContainer* container = documentView_->container();
    if (!container) {
        return;
    }
    for (const std::string& url : container->takeRequestedImages()) {
        ++imagesPending_;
        std::weak_ptr<View> weak = weak_from_this();
        HttpSession::shared().get(url, [weak, generation, url](HttpResponse response) {
            if (auto self = std::static_pointer_cast<WebView>(weak.lock())) {
                self->imageArrived(generation, url,
                                   response.error.empty() ? decodeImage(response.body) : nullptr);
            }
        });
    }
}

void WebView::imageArrived(uint64_t generation, const std::string& url,
                           std::shared_ptr<Image> image) {
    if (generation != generation_ || !loading_) {
        return;
    }
    if (image && documentView_->container()) {
        documentView_->container()->setImage(url, std::move(image));
        relayout();
    }
    if (--imagesPending_ <= 0) {
        finishLoad(generation);
    }
}

void WebView::finishLoad(uint64_t generation) {
    if (generation != generation_ || !loading_) {
        return;
    }
    loading_ = false;
    if (auto delegate = delegate_.lock()) {
        delegate->webViewDidFinishLoad(*this);
    }
}

void WebView::failLoad(uint64_t generation, const std::string& error) {
    if (generation != generation_ || !loading_) {
        return;
    }
    loading_ = false;
    imagesPending_ = 0;
    if (auto delegate = delegate_.lock()) {
        delegate->webViewDidFailLoadWithError(*this, error);
    }
}

} // namespace pf

/*
 * Loads a page over HTTP or from a string, lays it out off the main thread and shows it in a
 * scrolling document view. It then fetches PNG images and lays the page out again with them. Every
 * load bumps generation_ and replaces ticket_. Each asynchronous step carries the generation and a
 * weak pointer, and is dropped when the view is gone, the generation changed or loading stopped;
 * worker jobs also check the ticket so cancelled work stops early. Control runs from startLoad
 * through parseDocument, documentArrived, the image fetches and relayout, and ends in finishLoad
 * or failLoad, whichever runs first for the generation.
 */
#include "platform/ui/WebView.h"

#include "platform/foundation/HttpSession.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlParts.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/HtmlContainer.h"
#include "platform/ui/HtmlDocumentView.h"
#include "platform/ui/HtmlLayout.h"
#include "platform/ui/HtmlLayoutWorker.h"
#include "platform/ui/HtmlLimiter.h"
#include "platform/ui/Image.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace pf {

namespace {

// Read cursor over a byte vector for cairo's PNG stream reader; the vector must outlive the
// decode.
struct ByteReader {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<ByteReader*>(closure);
    // The remaining count is compared rather than at plus length, and a short read reports an
    // error, so cairo fails the decode instead of reading past the end.
    if (reader->bytes->size() - reader->at < length) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(data, reader->bytes->data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// Most significant byte first, as PNG stores it: bytes 00 00 01 2C give 300.
uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Only http and https addresses that parseUrl accepts are fetched; anything else fails the load.
bool isWebAddress(const std::string& url) {
    const std::string scheme = urlScheme(url);
    return (scheme == "http" || scheme == "https") && parseUrl(url).has_value();
}

// The same picture with at most `side` pixels along its longer side.
cairo_surface_t* scaledDown(cairo_surface_t* surface, int side) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    // A 4000×1000 picture with side 1000 gets factor 0.25 and becomes 1000×250; the max with 1
    // keeps a very thin picture at least one pixel across.
    const double factor = double(side) / std::max(width, height);
    const int w = std::max(1, static_cast<int>(std::lround(width * factor)));
    const int h = std::max(1, static_cast<int>(std::lround(height * factor)));
    cairo_surface_t* smaller = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(smaller);
    // Scaling by the rounded sizes rather than the factor makes the source exactly fill the new
    // surface.
    cairo_scale(cr, double(w) / width, double(h) / height);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    return smaller;
}

// The budget of one layout: its time, and the page still wanted.
HtmlLayout::Budget budgetOf(const std::shared_ptr<HtmlWorkTicket>& ticket, double seconds) {
    // The deadline is fixed when the budget is made, just before each layout attempt, and the
    // budget also answers true once the ticket is cancelled.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    return [ticket, deadline] {
        return ticket->isCancelled() || std::chrono::steady_clock::now() >= deadline;
    };
}

// What the delegate hears when a worker thread cannot be started.
constexpr const char* kCannotLayOut = "the page could not be laid out";
constexpr const char* kCannotDraw = "the page could not be drawn";

} // namespace

// Reads the size from the header alone, so unfit images are refused before any decoding. The
// 33-byte minimum covers the 8-byte signature plus the header chunk: length, type, 13 data bytes
// and a 4-byte check, with width at offset 16 and height at 20.
std::optional<std::pair<int, int>> WebView::pngSize(const std::vector<uint8_t>& bytes) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The header chunk comes first: length, "IHDR", width, height.
    if (bytes.size() < 33 || bytes.size() > kMaxImageBytes ||
        std::memcmp(bytes.data(), kSignature, 8) != 0 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    const uint32_t width = bigEndian32(bytes.data() + 16);
    const uint32_t height = bigEndian32(bytes.data() + 20);
    // Zero sides and sides beyond kMaxImageSide are refused.
    if (width == 0 || height == 0 || width > uint32_t(kMaxImageSide) ||
        height > uint32_t(kMaxImageSide)) {
        return std::nullopt;
    }
    return std::pair{int(width), int(height)};
}

// Returns null for anything pngSize refuses or cairo cannot decode. A picture longer than
// kMaxKeptImageSide is kept scaled down, with the new-to-old width ratio passed alongside.
std::shared_ptr<Image> WebView::decodeImage(const std::vector<uint8_t>& bytes) {
    if (!pngSize(bytes)) {
        return nullptr;
    }
    ByteReader reader{&bytes};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(&readBytes, &reader);
    std::shared_ptr<Image> image;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        const int width = cairo_image_surface_get_width(surface);
        const int height = cairo_image_surface_get_height(surface);
        if (std::max(width, height) > kMaxKeptImageSide) {
            // Drawing a huge picture small costs a pass over all its pixels every time.
            cairo_surface_t* smaller = scaledDown(surface, kMaxKeptImageSide);
            image = std::make_shared<Image>(smaller,
                                            double(cairo_image_surface_get_width(smaller)) / width);
            cairo_surface_destroy(smaller);
        } else {
            image = std::make_shared<Image>(surface, 1.0);
        }
    }
    // The decoded surface is destroyed in every case, including a failed decode, whose error
    // surface cairo also expects to be destroyed.
    cairo_surface_destroy(surface);
    return image;
}

WebView::WebView() {
    setUp();
}

WebView::WebView(const Rect& frame) : View(frame) {
    setUp();
}

// Cancelling the ticket stops queued work for the last load; the shown layout is detached and
// handed to the worker for disposal.
WebView::~WebView() {
    if (ticket_) {
        ticket_->cancel();
    }
    HtmlLayoutWorker::shared().dispose(documentView_->setLayout(nullptr, 0));
}

// The scroll view holds the document view; both exist before any load because each constructor
// runs this.
void WebView::setUp() {
    scrollView_ = std::make_shared<ScrollView>(bounds());
    scrollView_->setShowsHorizontalScrollIndicator(false);
    documentView_ = std::make_shared<HtmlDocumentView>();
    scrollView_->addSubview(documentView_);
    addSubview(scrollView_);
    // The document view lives as long as this view; the handler cannot outlive it.
    documentView_->setLinkHandler([this](const std::string& url) { activateLink(url); });
    // Heard while a frame is drawn: the delegate hears of it after the frame.
    documentView_->setDrawingFailedHandler([this] { failLoadLater(generation_, kCannotDraw); });
}

// The width is at least 1 so a zero-width view still lays out; the height may be 0.
int WebView::visibleWidth() const {
    return std::max(1, static_cast<int>(std::lround(bounds().width())));
}

int WebView::visibleHeight() const {
    return static_cast<int>(std::lround(bounds().height()));
}

// Once a page's bounded HTML is kept, a width change lays it out again without finishing the load.
// Comparing with requestedWidth_ keeps repeated layout passes at one width from queuing
// duplicates.
void WebView::layoutSubviews() {
    scrollView_->setFrame(bounds());
    if (boundedHtml_ && visibleWidth() != requestedWidth_) {
        relayout(false);
    }
}

double WebView::documentHeight() const {
    return documentView_->documentHeight();
}

std::string WebView::title() const {
    return documentView_->layout() ? documentView_->layout()->title() : "";
}

// With no delegate, every navigation is allowed.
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

// Shared start of every load: the new generation and ticket make callbacks and worker jobs of the
// previous load drop themselves, and the image bookkeeping is reset.
void WebView::beginLoad(const std::string& url) {
    ++generation_;
    loading_ = true;
    currentURL_ = url;
    if (ticket_) {
        ticket_->cancel();
    }
    ticket_ = std::make_shared<HtmlWorkTicket>();
    imageQueue_.clear();
    imagesInFlight_ = 0;
    imagesPending_ = 0;
}

// Bumping the generation ignores everything still on its way, and clearing loading_ means no
// delegate callback is sent for the stopped load.
void WebView::stopLoading() {
    ++generation_;
    loading_ = false;
    if (ticket_) {
        ticket_->cancel();
    }
    imageQueue_.clear();
    imagesInFlight_ = 0;
    imagesPending_ = 0;
}

void WebView::startLoad(const URLRequest& request) {
    beginLoad(request.url);
    const uint64_t generation = generation_;
    // Even a refused address fails on a later pass, so the delegate never hears a failure from
    // inside loadRequest.
    if (!isWebAddress(request.url) || request.method != "GET") {
        failLoadLater(generation, "unsupported address");
        return;
    }
    // The timeout fails the load only if the same generation is still loading when it fires; a
    // finished or replaced load ignores it.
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
        self->parseDocument(
            std::make_shared<const std::string>(response.body.begin(), response.body.end()), url);
    });
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    beginLoad(baseURL);
    parseDocument(std::make_shared<const std::string>(html), baseURL);
}

// Pending layout runs first so the visible width and height reflect current bounds; images_ and
// imageBytes_ reset because a new page starts with none.
void WebView::parseDocument(std::shared_ptr<const std::string> html, const std::string& baseURL) {
    layoutIfNeeded();
    baseURL_ = baseURL;
    images_.clear();
    imageBytes_ = 0;
    requestedWidth_ = visibleWidth();
    const int width = requestedWidth_, height = visibleHeight();
    const uint64_t generation = generation_;
    std::weak_ptr<View> weak = weak_from_this();
    // Runs on a worker: repairs the UTF-8, trims the HTML with boundedHtml, then lays it out
    // without images under a budget of layoutSeconds_.
    auto layOut = [ticket = ticket_, weak, html = std::move(html), baseURL, width, height,
                   generation, seconds = layoutSeconds_] {
        if (ticket->isCancelled()) {
            return;
        }
        auto bounded = std::make_shared<const std::string>(boundedHtml(repairedUtf8(*html)).html);
        auto layout = std::make_shared<HtmlLayout>(*bounded, baseURL, width, height,
                                                   HtmlLayout::Images{}, budgetOf(ticket, seconds));
        // Abandoned with the ticket still live means the time ran out rather than a cancellation,
        // so a plain-text attempt follows with a fresh budget.
        if (layout->abandoned() && !ticket->isCancelled()) {
            // Past its time: the page's words alone, which lay out in a fraction of it.
            bounded = std::make_shared<const std::string>(plainTextOf(*bounded, HtmlLimits{}));
            layout = std::make_shared<HtmlLayout>(*bounded, baseURL, width, height,
                                                  HtmlLayout::Images{}, budgetOf(ticket, seconds));
        }
        if (layout->abandoned()) {
            ticket->postToMain([weak, generation] {
                if (auto self = std::static_pointer_cast<WebView>(weak.lock())) {
                    self->failLoad(generation, "the page took too long to lay out");
                }
            });
            return;
        }
        // The bounded HTML travels back with the layout, so later relayouts reuse it without
        // repeating the repair and trimming.
        ticket->postToMain([weak, layout, bounded, generation]() mutable {
            auto self = std::static_pointer_cast<WebView>(weak.lock());
            if (!self) {
                // Even when the view is gone, the layout goes back to the worker for disposal.
                HtmlLayoutWorker::shared().dispose(std::move(layout));
                return;
            }
            self->documentArrived(generation, std::move(layout), std::move(bounded));
        });
    };
    // A refused submission fails the load on a later pass.
    if (!HtmlLayoutWorker::shared().submit(std::move(layOut))) {
        failLoadLater(generation, kCannotLayOut);
    }
}

// setLayout returns the layout it replaces, which goes to the worker for disposal. The content
// size follows the new layout, and the offset is pulled back inside it when the page got shorter
// or narrower.
void WebView::showLayout(std::shared_ptr<HtmlLayout> layout) {
    HtmlLayoutWorker::shared().dispose(
        documentView_->setLayout(std::move(layout), visibleHeight()));
    const int width = documentView_->laidOutWidth();
    scrollView_->setContentSize(Size{double(width), double(documentView_->documentHeight())});
    const Point most = scrollView_->maximumContentOffset();
    const Point offset = scrollView_->contentOffset();
    if (offset.y > most.y || offset.x > most.x) {
        scrollView_->setContentOffset(
            Point{std::min(offset.x, most.x), std::min(offset.y, most.y)});
    }
}

void WebView::documentArrived(uint64_t generation, std::shared_ptr<HtmlLayout> layout,
                              std::shared_ptr<const std::string> boundedHtml) {
    // A layout for a superseded or stopped load is discarded.
    if (generation != generation_ || !loading_) {
        HtmlLayoutWorker::shared().dispose(std::move(layout));
        return;
    }
    // Without a drawing thread the page could never be shown, so the load fails at once.
    if (!HtmlDocumentView::drawingThreadRuns()) {
        HtmlLayoutWorker::shared().dispose(std::move(layout));
        failLoad(generation, kCannotDraw);
        return;
    }
    boundedHtml_ = std::move(boundedHtml);
    // A new page starts scrolled to the top.
    scrollView_->setContentOffset(Point{0, 0});
    // The requested image list is taken before the layout moves into the document view.
    std::vector<std::string> wanted = layout->container().takeRequestedImages();
    showLayout(std::move(layout));
    if (requestedWidth_ != visibleWidth()) {
        relayout(false); // the view changed width while the page was being laid out
        if (generation != generation_ || !loading_) {
            return; // the relayout failed the load (and the delegate may have started another)
        }
    }
    imageQueue_.assign(wanted.begin(), wanted.end());
    // imagesPending_ counts every wanted image until it settles, fetched or refused; imageQueue_
    // and imagesInFlight_ limit how many downloads run at once.
    imagesPending_ = static_cast<int>(wanted.size());
    if (imagesPending_ == 0) {
        // Like the platform's view, tell the delegate on a later turn of the loop.
        RunLoop::main().post([weak = weak_from_this(), generation] {
            if (auto self = std::static_pointer_cast<WebView>(weak.lock())) {
                self->finishLoad(generation);
            }
        });
        return;
    }
    fetchImages(generation);
}

// Starts downloads until kMaxImagesInFlight are running; each settled image calls back here
// through imageSettled to start the next one.
void WebView::fetchImages(uint64_t generation) {
    while (imagesInFlight_ < kMaxImagesInFlight && !imageQueue_.empty()) {
        const std::string url = imageQueue_.front();
        imageQueue_.pop_front();
        ++imagesInFlight_;
        std::weak_ptr<View> weak = weak_from_this();
        HttpSession::shared().get(url, [weak, generation, url](HttpResponse response) {
            if (auto self = std::static_pointer_cast<WebView>(weak.lock())) {
                self->imageFetched(generation, url, std::move(response));
            }
        });
    }
}

void WebView::imageFetched(uint64_t generation, const std::string& url, HttpResponse response) {
    if (generation != generation_ || !loading_) {
        return;
    }
    // The charge is width × height × 4, the ARGB32 size of the decoded picture: 300×200 charges
    // 240000. A failed, unreadable or over-budget image settles without decoding.
    const auto size = response.error.empty() ? pngSize(response.body) : std::nullopt;
    const size_t charge = size ? size_t(size->first) * size_t(size->second) * 4 : 0;
    if (!size || imageBytes_ + charge > kImageBudgetBytes) {
        --imagesInFlight_;
        imageSettled(generation);
        return;
    }
    // The charge is taken before decoding, so decodes running together cannot jointly pass the
    // budget; imageDecoded refunds it when decoding fails.
    imageBytes_ += charge;
    std::weak_ptr<View> weak = weak_from_this();
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::move(response.body));
    auto decode = [ticket = ticket_, weak, bytes, url, generation, charge] {
        if (ticket->isCancelled()) {
            return;
        }
        std::shared_ptr<Image> image = decodeImage(*bytes);
        ticket->postToMain([weak, url, image, generation, charge] {
            if (auto self = std::static_pointer_cast<WebView>(weak.lock())) {
                self->imageDecoded(generation, url, image, charge);
            }
        });
    };
    if (!HtmlLayoutWorker::shared().submit(std::move(decode))) {
        failLoad(generation, kCannotLayOut);
    }
}

void WebView::imageDecoded(uint64_t generation, const std::string& url,
                           std::shared_ptr<Image> image, size_t charged) {
    if (generation != generation_ || !loading_) {
        return;
    }
    // The download slot stays held through the decode and is freed only here.
    --imagesInFlight_;
    if (image) {
        images_[url] = std::move(image);
    } else {
        imageBytes_ -= charged;
    }
    imageSettled(generation);
}

// Each settled image frees a slot and starts the next download. When the last settles, the page is
// laid out again with the kept images, or finishes at once if none decoded.
void WebView::imageSettled(uint64_t generation) {
    fetchImages(generation);
    if (--imagesPending_ > 0) {
        return;
    }
    if (images_.empty()) {
        finishLoad(generation);
    } else {
        relayout(true);
    }
}

// finishes tells layoutArrived whether this layout ends the load; the load then finishes even if
// the layout is abandoned.
void WebView::relayout(bool finishes) {
    if (!boundedHtml_ || !ticket_) {
        return;
    }
    requestedWidth_ = visibleWidth();
    const int width = requestedWidth_, height = visibleHeight();
    const uint64_t generation = generation_;
    std::weak_ptr<View> weak = weak_from_this();
    // The job captures copies of the image map and base URL, so later main-thread changes do not
    // reach the worker.
    auto layOut = [ticket = ticket_, weak, html = boundedHtml_, base = baseURL_, images = images_,
                   width, height, generation, finishes, seconds = layoutSeconds_] {
        if (ticket->isCancelled()) {
            return;
        }
        auto layout = std::make_shared<HtmlLayout>(*html, base, width, height, images,
                                                   budgetOf(ticket, seconds));
        // An abandoned relayout arrives as null, which layoutArrived skips, so the current layout
        // stays on screen.
        if (layout->abandoned()) {
            layout.reset(); // the page keeps the layout it shows
        }
        ticket->postToMain([weak, layout, generation, finishes]() mutable {
            auto self = std::static_pointer_cast<WebView>(weak.lock());
            if (!self) {
                HtmlLayoutWorker::shared().dispose(std::move(layout));
                return;
            }
            self->layoutArrived(generation, std::move(layout), finishes);
        });
    };
    if (!HtmlLayoutWorker::shared().submit(std::move(layOut))) {
        failLoad(generation, kCannotLayOut); // a page already loaded keeps its layout
    }
}

void WebView::layoutArrived(uint64_t generation, std::shared_ptr<HtmlLayout> layout,
                            bool finishes) {
    // loading_ is not checked here, so a width relayout after the load has finished is still
    // shown.
    if (generation != generation_) {
        HtmlLayoutWorker::shared().dispose(std::move(layout));
        return;
    }
    if (layout) {
        showLayout(std::move(layout));
    }
    if (finishes) {
        finishLoad(generation);
    }
}

// Clearing loading_ makes this and failLoad report only once per generation.
void WebView::finishLoad(uint64_t generation) {
    if (generation != generation_ || !loading_) {
        return;
    }
    loading_ = false;
    if (auto delegate = delegate_.lock()) {
        delegate->webViewDidFinishLoad(*this);
    }
}

// Posting keeps the delegate from being called inside the caller's own stack, such as loadRequest
// or the drawing of a frame.
void WebView::failLoadLater(uint64_t generation, std::string error) {
    RunLoop::main().post([weak = weak_from_this(), generation, error = std::move(error)] {
        if (auto self = std::static_pointer_cast<WebView>(weak.lock())) {
            self->failLoad(generation, error);
        }
    });
}

// The image queue and counters are dropped; fetches still in flight find loading_ cleared and
// return without effect.
void WebView::failLoad(uint64_t generation, const std::string& error) {
    if (generation != generation_ || !loading_) {
        return;
    }
    loading_ = false;
    imageQueue_.clear();
    imagesInFlight_ = 0;
    imagesPending_ = 0;
    if (auto delegate = delegate_.lock()) {
        delegate->webViewDidFailLoadWithError(*this, error);
    }
}

} // namespace pf

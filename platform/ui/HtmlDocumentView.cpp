#include "platform/ui/HtmlDocumentView.h"

#include "platform/foundation/Utf8.h"
#include "platform/ui/HtmlContainer.h"
#include "platform/ui/Touch.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace pf {

HtmlDocumentView::HtmlDocumentView() = default;

// The document refers to its container while it goes, so it goes first.
HtmlDocumentView::~HtmlDocumentView() {
    document_.reset();
}

void HtmlDocumentView::setDocument(const std::string& html, const std::string& baseURL, int width,
                                   int visibleHeight) {
    clear();
    container_ = std::make_unique<HtmlContainer>(baseURL, width, visibleHeight);
    const std::string text = repairedUtf8(html);
    document_ = litehtml::document::createFromUTF8(text.c_str(), container_.get(),
                                                   &HtmlContainer::context());
    layOut(width, visibleHeight);
}

void HtmlDocumentView::clear() {
    document_.reset();
    container_.reset();
    width_ = 0;
    setNeedsDisplay();
}

int HtmlDocumentView::layOut(int width, int visibleHeight) {
    width_ = std::max(1, width);
    if (!document_) {
        return 0;
    }
    container_->setClientSize(width_, visibleHeight);
    document_->render(width_);
    const int height = documentHeight();
    setFrame(Rect{0, 0, double(width_), double(std::max(height, visibleHeight))});
    setNeedsDisplay();
    return height;
}

int HtmlDocumentView::documentHeight() const {
    return document_ ? std::max(0, document_->height()) : 0;
}

void HtmlDocumentView::draw(cairo_t* cr, const Rect&, double opacity) {
    if (!document_) {
        return;
    }
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    const litehtml::position clip(
        static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(y1)),
        static_cast<int>(std::ceil(x2 - x1)) + 1, static_cast<int>(std::ceil(y2 - y1)) + 1);
    const bool group = opacity < 1.0;
    if (group) {
        cairo_push_group(cr);
    }
    document_->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &clip);
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, opacity);
    }
}

void HtmlDocumentView::touchesBegan(Touch& touch) {
    if (!document_) {
        return;
    }
    const Point p = touch.locationInView(this);
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    litehtml::position::vector redraw;
    document_->on_mouse_over(x, y, x, y, redraw);
    document_->on_lbutton_down(x, y, x, y, redraw);
    setNeedsDisplay();
}

void HtmlDocumentView::touchesEnded(Touch& touch) {
    if (!document_) {
        return;
    }
    const Point p = touch.locationInView(this);
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    litehtml::position::vector redraw;
    document_->on_mouse_over(x, y, x, y, redraw);
    document_->on_lbutton_up(x, y, x, y, redraw);
    document_->on_mouse_leave(redraw);
    setNeedsDisplay();
    const std::string link = container_->takeClickedAnchor();
    if (!link.empty() && linkHandler_) {
        // The handler may replace this document; nothing of it is used afterwards.
        std::function<void(const std::string&)> handler = linkHandler_;
        handler(link);
    }
}

void HtmlDocumentView::touchesCancelled(Touch&) {
    if (document_) {
        litehtml::position::vector redraw;
        document_->on_mouse_leave(redraw);
        container_->takeClickedAnchor();
        setNeedsDisplay();
    }
}

} // namespace pf

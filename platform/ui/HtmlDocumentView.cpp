#include "platform/ui/HtmlDocumentView.h"

#include "platform/ui/HtmlContainer.h"
#include "platform/ui/HtmlLayout.h"
#include "platform/ui/Touch.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace pf {

// The part in sight, drawn once: where it lies in the page, at which scale, of which layout.
struct HtmlDocumentView::Rendered {
    ~Rendered() {
        if (surface) {
            cairo_surface_destroy(surface);
        }
    }
    cairo_surface_t* surface = nullptr;
    const HtmlLayout* layout = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    double scale = 1;
};

HtmlDocumentView::HtmlDocumentView() = default;

HtmlDocumentView::~HtmlDocumentView() = default;

std::shared_ptr<HtmlLayout> HtmlDocumentView::setLayout(std::shared_ptr<HtmlLayout> layout,
                                                        int visibleHeight) {
    rendered_.reset();
    std::swap(layout_, layout);
    if (layout_) {
        setFrame(Rect{0, 0, double(layout_->width()),
                      double(std::max(layout_->height(), visibleHeight))});
    }
    setNeedsDisplay();
    return layout;
}

HtmlContainer* HtmlDocumentView::container() const {
    return layout_ ? &layout_->container() : nullptr;
}

int HtmlDocumentView::documentHeight() const {
    return layout_ ? layout_->height() : 0;
}

int HtmlDocumentView::laidOutWidth() const {
    return layout_ ? layout_->width() : 0;
}

void HtmlDocumentView::render(cairo_t* cr, int x, int y, int width, int height) const {
    const litehtml::position clip(x, y, width, height);
    layout_->document().draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &clip);
}

void HtmlDocumentView::draw(cairo_t* cr, const Rect&, double opacity) {
    if (!layout_) {
        return;
    }
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    const int x = static_cast<int>(std::floor(std::max(0.0, x1)));
    const int y = static_cast<int>(std::floor(std::max(0.0, y1)));
    const int width = static_cast<int>(std::ceil(std::min(x2, bounds().width()))) - x;
    const int height = static_cast<int>(std::ceil(std::min(y2, bounds().height()))) - y;
    if (width <= 0 || height <= 0) {
        return;
    }
    double dx = 1, dy = 0;
    cairo_user_to_device_distance(cr, &dx, &dy);
    const double scale = std::clamp(std::hypot(dx, dy), 0.25, 4.0);
    const int pixelWidth = static_cast<int>(std::ceil(width * scale));
    const int pixelHeight = static_cast<int>(std::ceil(height * scale));
    if (double(pixelWidth) * pixelHeight > kMaxCachedPixels) {
        ++renderCount_;
        const bool group = opacity < 1.0;
        if (group) {
            cairo_push_group(cr);
        }
        render(cr, x, y, width, height);
        if (group) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, opacity);
        }
        return;
    }
    const bool current = rendered_ && rendered_->layout == layout_.get() && rendered_->x == x &&
                         rendered_->y == y && rendered_->width == width &&
                         rendered_->height == height && rendered_->scale == scale;
    if (!current) {
        ++renderCount_;
        auto fresh = std::make_unique<Rendered>();
        fresh->surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
        fresh->layout = layout_.get();
        fresh->x = x;
        fresh->y = y;
        fresh->width = width;
        fresh->height = height;
        fresh->scale = scale;
        cairo_t* into = cairo_create(fresh->surface);
        cairo_scale(into, scale, scale);
        cairo_translate(into, -x, -y);
        render(into, x, y, width, height);
        cairo_destroy(into);
        cairo_surface_flush(fresh->surface);
        rendered_ = std::move(fresh);
    }
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 1 / scale, 1 / scale);
    cairo_set_source_surface(cr, rendered_->surface, 0, 0);
    cairo_rectangle(cr, 0, 0, pixelWidth, pixelHeight);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, opacity);
    cairo_restore(cr);
}

void HtmlDocumentView::touchesEnded(Touch& touch) {
    if (!layout_) {
        return;
    }
    const Point p = touch.locationInView(this);
    const std::string link = layout_->linkAt(static_cast<int>(p.x), static_cast<int>(p.y));
    if (!link.empty() && linkHandler_) {
        // The handler may replace this layout; nothing of it is used afterwards.
        std::function<void(const std::string&)> handler = linkHandler_;
        handler(link);
    }
}

} // namespace pf

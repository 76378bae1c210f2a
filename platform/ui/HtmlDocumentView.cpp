#include "platform/ui/HtmlDocumentView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/HtmlContainer.h"
#include "platform/ui/HtmlDrawWorker.h"
#include "platform/ui/HtmlLayout.h"
#include "platform/ui/Touch.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace pf {

// A layout as the drawing thread sees it: the lock is held while its document is in use.
struct HtmlDocumentView::Shown {
    std::shared_ptr<HtmlLayout> layout;
    std::mutex inUse;
};

// A finished picture of an area of the page.
struct HtmlDocumentView::Drawing {
    ~Drawing() {
        if (surface) {
            cairo_surface_destroy(surface);
        }
    }
    Area area;
    cairo_surface_t* surface = nullptr;
};

// Where the drawing thread hands its results; closed when the view goes, after which
// nothing more is posted for it.
struct HtmlDocumentView::Channel {
    void post(LoopWork work) {
        std::lock_guard lock(mutex);
        if (!closed) {
            RunLoop::main().post(std::move(work));
        }
    }
    void close() {
        std::lock_guard lock(mutex);
        closed = true;
    }
    std::mutex mutex;
    bool closed = false;
};

namespace {

int pixels(double points, double scale) {
    return std::max(1, static_cast<int>(std::ceil(points * scale)));
}

} // namespace

bool HtmlDocumentView::Area::holds(const Area& other) const {
    return layout == other.layout && scale == other.scale && x <= other.x && y <= other.y &&
           x + width >= other.x + other.width && y + height >= other.y + other.height;
}

HtmlDocumentView::HtmlDocumentView() : channel_(std::make_shared<Channel>()) {}

HtmlDocumentView::~HtmlDocumentView() {
    channel_->close();
    if (inFlight_) {
        inFlight_->abandoned->store(true);
    }
}

std::shared_ptr<HtmlLayout> HtmlDocumentView::setLayout(std::shared_ptr<HtmlLayout> layout,
                                                        int visibleHeight) {
    if (inFlight_) {
        inFlight_->abandoned->store(true); // a drawing of the page shown before
    }
    wanted_.reset();
    showsCurrent_ = false;
    std::swap(layout_, layout);
    shown_.reset(); // the caller's reference (layout) outlives this one
    if (layout_) {
        shown_ = std::make_shared<Shown>();
        shown_->layout = layout_;
        ++layoutNumber_;
        setFrame(Rect{0, 0, double(layout_->width()),
                      double(std::max(layout_->height(), visibleHeight))});
    } else {
        drawing_.reset();
    }
    // Until the new page is drawn the old picture stays, so a page laid out again with its
    // images does not blink.
    setNeedsDisplay();
    return layout;
}

int HtmlDocumentView::documentHeight() const {
    return layout_ ? layout_->height() : 0;
}

int HtmlDocumentView::laidOutWidth() const {
    return layout_ ? layout_->width() : 0;
}

HtmlDocumentView::Area HtmlDocumentView::partInSight(cairo_t* cr) const {
    Rect sight = bounds();
    if (const View* parent = superview(); parent && parent->clipsToBounds()) {
        // The scroll view's window on the page, whatever part of it this frame redraws.
        const Rect window = parent->presentationBounds();
        const Rect frame = presentationFrame();
        sight = sight.intersection(
            Rect{window.x() - frame.x(), window.y() - frame.y(), window.width(), window.height()});
    } else {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        sight = sight.intersection(Rect{x1, y1, x2 - x1, y2 - y1});
    }
    Area area;
    area.layout = layoutNumber_;
    if (sight.isEmpty()) {
        return area;
    }
    area.x = static_cast<int>(std::floor(sight.minX()));
    area.y = static_cast<int>(std::floor(sight.minY()));
    area.width = static_cast<int>(std::ceil(sight.maxX())) - area.x;
    area.height = static_cast<int>(std::ceil(sight.maxY())) - area.y;
    double dx = 1, dy = 0;
    cairo_user_to_device_distance(cr, &dx, &dy);
    area.scale = std::clamp(std::hypot(dx, dy), 0.25, 4.0);
    const double sightPixels = double(area.width) * area.height * area.scale * area.scale;
    if (sightPixels > kMaxDrawnPixels) {
        area.scale *= std::sqrt(kMaxDrawnPixels / sightPixels);
    }
    return area;
}

HtmlDocumentView::Area HtmlDocumentView::areaToDraw(const Area& sight) const {
    // A screen more above and below, as far as the picture's size allows, so that scrolling
    // a little is served from the picture at hand.
    Area area = sight;
    const double rowsAllowed = kMaxDrawnPixels / (double(sight.width) * sight.scale * sight.scale);
    const int margin =
        std::clamp(static_cast<int>((rowsAllowed - sight.height) / 2), 0, sight.height);
    const int pageHeight = static_cast<int>(std::ceil(bounds().height()));
    area.y = std::max(0, sight.y - margin);
    area.height =
        std::max(sight.y + sight.height, std::min(pageHeight, sight.y + sight.height + margin)) -
        area.y;
    return area;
}

void HtmlDocumentView::draw(cairo_t* cr, const Rect&, double opacity) {
    if (!layout_) {
        return;
    }
    const Area sight = partInSight(cr);
    if (sight.width <= 0 || sight.height <= 0) {
        return;
    }
    showsCurrent_ = drawing_ && drawing_->area.holds(sight);
    if (!showsCurrent_) {
        ask(sight);
    }
    if (!drawing_) {
        return;
    }
    const Area& drawn = drawing_->area;
    // A picture of the page shown before may reach past this one's end.
    const Rect painted =
        Rect{double(drawn.x), double(drawn.y), double(drawn.width), double(drawn.height)}
            .intersection(bounds());
    if (painted.isEmpty()) {
        return;
    }
    cairo_save(cr);
    cairo_rectangle(cr, painted.x(), painted.y(), painted.width(), painted.height());
    cairo_clip(cr);
    cairo_translate(cr, drawn.x, drawn.y);
    cairo_scale(cr, 1 / drawn.scale, 1 / drawn.scale);
    cairo_set_source_surface(cr, drawing_->surface, 0, 0);
    cairo_paint_with_alpha(cr, opacity);
    cairo_restore(cr);
}

void HtmlDocumentView::ask(const Area& sight) {
    if (inFlight_ && inFlight_->area.holds(sight) && !inFlight_->abandoned->load()) {
        wanted_.reset(); // on its way
        return;
    }
    if (wanted_ && wanted_->holds(sight)) {
        return;
    }
    wanted_ = areaToDraw(sight);
    if (!inFlight_) {
        submitWanted();
    }
}

void HtmlDocumentView::submitWanted() {
    if (!wanted_ || !shown_) {
        wanted_.reset();
        return;
    }
    InFlight job{*wanted_, std::make_shared<std::atomic<bool>>(false)};
    wanted_.reset();
    inFlight_ = job;
    std::weak_ptr<View> weak = weak_from_this();
    auto drawPicture = [shown = shown_, job, channel = channel_, weak] {
        auto drawing = std::make_unique<Drawing>();
        drawing->area = job.area;
        if (!job.abandoned->load()) {
            const Area& area = job.area;
            drawing->surface =
                cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels(area.width, area.scale),
                                           pixels(area.height, area.scale));
            cairo_t* cr = cairo_create(drawing->surface);
            cairo_scale(cr, area.scale, area.scale);
            cairo_translate(cr, -area.x, -area.y);
            HtmlContainer::stopDrawingWhen(cr, job.abandoned.get());
            const litehtml::position clip(area.x, area.y, area.width, area.height);
            {
                std::lock_guard lock(shown->inUse);
                shown->layout->document().draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0,
                                               &clip);
            }
            cairo_destroy(cr);
            cairo_surface_flush(drawing->surface);
        }
        if (job.abandoned->load()) {
            drawing.reset(); // the view still hears that the thread is free
        }
        channel->post([weak, drawing = std::move(drawing)]() mutable {
            if (auto self = std::static_pointer_cast<HtmlDocumentView>(weak.lock())) {
                self->drawingArrived(std::move(drawing));
            }
        });
    };
    if (!HtmlDrawWorker::shared().submit(std::move(drawPicture))) {
        inFlight_.reset(); // nothing will arrive: the next frame asks again
        if (drawingFailedHandler_) {
            // The handler may replace this layout; nothing of it is used afterwards.
            std::function<void()> handler = drawingFailedHandler_;
            handler();
        }
    }
}

void HtmlDocumentView::drawingArrived(std::unique_ptr<Drawing> drawing) {
    inFlight_.reset();
    if (drawing && drawing->area.layout == layoutNumber_) {
        drawing_ = std::move(drawing);
        ++renderCount_;
        setNeedsDisplay();
    }
    submitWanted();
}

void HtmlDocumentView::touchesEnded(Touch& touch) {
    if (!shown_) {
        return;
    }
    const Point p = touch.locationInView(this);
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    std::unique_lock lock(shown_->inUse, std::defer_lock);
    if (inFlight_ || lookupsPending_ > 0 || !lock.try_lock()) {
        if (lookUpAfterTheDrawing(x, y)) {
            return;
        }
        lock.lock(); // no drawing thread runs, so nothing else touches the page
    }
    const std::string link = shown_->layout->linkAt(x, y);
    lock.unlock();
    deliverLink(link);
}

bool HtmlDocumentView::lookUpAfterTheDrawing(int x, int y) {
    ++lookupsPending_;
    std::weak_ptr<View> weak = weak_from_this();
    auto lookUp = [shown = shown_, x, y, channel = channel_, weak] {
        std::string link;
        {
            std::lock_guard guard(shown->inUse);
            link = shown->layout->linkAt(x, y);
        }
        channel->post([weak, link = std::move(link)] {
            if (auto self = std::static_pointer_cast<HtmlDocumentView>(weak.lock())) {
                --self->lookupsPending_;
                self->deliverLink(link); // the link tapped, even if the page changed since
            }
        });
    };
    if (HtmlDrawWorker::shared().submit(std::move(lookUp))) {
        return true;
    }
    --lookupsPending_;
    return false;
}

bool HtmlDocumentView::drawingThreadRuns() {
    return HtmlDrawWorker::shared().start();
}

void HtmlDocumentView::deliverLink(const std::string& link) {
    if (!link.empty() && linkHandler_) {
        // The handler may replace this layout; nothing of it is used afterwards.
        std::function<void(const std::string&)> handler = linkHandler_;
        handler(link);
    }
}

} // namespace pf

/*
 * Implements a view that shows one image at a time. Setters store an image, a highlighted image, a
 * highlight flag or an adjustment and ask for a redraw; three of them do so only when the value
 * changes, while setHighlightedImage always does. sizeThatFits, drawingExtent and draw all start
 * from displayedImage and use imageRectForContentMode to place that image in the bounds. For a
 * darken or lighten adjustment, draw composites the image and its tint in a group, then applies
 * the view's opacity once.
 */
#include "platform/ui/ImageView.h"

#include <cairo.h>

#include <algorithm>

namespace pf {

ImageView::ImageView() {
    // Each constructor switches interaction off, so by default the view takes no touches.
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
}

ImageView::ImageView(std::shared_ptr<Image> image) : image_(std::move(image)) {
    setUserInteractionEnabled(false);
    if (image_) {
        // The frame starts at the origin with the image's point size; for example, a 200x100-pixel
        // image at scale 2 gives a 100x50 frame.
        setFrame({{0, 0}, image_->size()});
    }
}

void ImageView::setImage(const std::shared_ptr<Image>& image) {
    // This compares pointers, so setting the same image object again does not redraw, while a
    // different Image with equal pixels does.
    if (image_ != image) {
        image_ = image;
        setNeedsDisplay();
    }
}

void ImageView::setImage(std::shared_ptr<Image>&& image) {
    if (image_ != image) {
        image_ = std::move(image);
        setNeedsDisplay();
    }
}

void ImageView::setHighlightedImage(std::shared_ptr<Image> image) {
    highlightedImage_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
    if (highlighted_ != highlighted) {
        highlighted_ = highlighted;
        setNeedsDisplay();
    }
}

std::shared_ptr<Image> ImageView::displayedImage() const {
    // A highlighted view with no highlighted image keeps showing the normal image.
    if (highlighted_ && highlightedImage_) {
        return highlightedImage_;
    }
    return image_;
}

void ImageView::setAdjustment(Adjustment adjustment) {
    if (adjustment_ != adjustment) {
        adjustment_ = adjustment;
        setNeedsDisplay();
    }
}

Size ImageView::sizeThatFits(Size) const {
    const auto image = displayedImage();
    return image ? image->size() : Size();
}

Rect ImageView::imageRectForContentMode(ContentMode mode, Size img, const Rect& b) {
    const double w = img.width, h = img.height;
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // An empty image size would divide by zero, so the image fills the bounds instead.
        if (w <= 0 || h <= 0) {
            return b;
        }
        const double sx = b.width() / w, sy = b.height() / h;
        // Fit takes the smaller factor, so the whole image lies inside; fill takes the larger, so
        // the bounds are covered. For bounds of 100x50 and an image of 200x200, sx is 0.5 and sy
        // is 0.25. Fit gives 50x50 at x+25. Fill gives 100x100 at y-25.
        const double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        return {b.midX() - w * s / 2, b.midY() - h * s / 2, w * s, h * s};
    }
    // The fixed modes keep the image at its point size, so a larger image reaches past the bounds.
    case ContentMode::Center:
        return {b.midX() - w / 2, b.midY() - h / 2, w, h};
    case ContentMode::Top:
        return {b.midX() - w / 2, b.minY(), w, h};
    case ContentMode::Bottom:
        return {b.midX() - w / 2, b.maxY() - h, w, h};
    case ContentMode::Left:
        return {b.minX(), b.midY() - h / 2, w, h};
    case ContentMode::Right:
        return {b.maxX() - w, b.midY() - h / 2, w, h};
    case ContentMode::TopLeft:
        return {b.minX(), b.minY(), w, h};
    case ContentMode::TopRight:
        return {b.maxX() - w, b.minY(), w, h};
    case ContentMode::BottomLeft:
        return {b.minX(), b.maxY() - h, w, h};
    case ContentMode::BottomRight:
        return {b.maxX() - w, b.maxY() - h, w, h};
    }
    // Reached only for a value outside the enum's named cases.
    return b;
}

Rect ImageView::drawingExtent(const Rect& bounds) const {
    const auto image = displayedImage();
    if (!image) {
        return bounds;
    }
    // The union never returns less than the bounds, even when the image is smaller.
    return bounds.unionWith(imageRectForContentMode(contentMode(), image->size(), bounds));
}

void ImageView::draw(cairo_t* cr, const Rect& bounds, double opacity) {
    const auto image = displayedImage();
    if (!image) {
        return;
    }
    const Rect rect = imageRectForContentMode(contentMode(), image->size(), bounds);
    if (adjustment_ == Adjustment::None) {
        image->drawInRect(cr, rect, opacity);
        return;
    }
    // Tint only where the image has paint.
    cairo_push_group(cr);
    // The image is drawn at full opacity inside the group; the view's opacity is applied once at
    // the end.
    image->drawInRect(cr, rect, 1.0);
    // ATOP keeps the destination's alpha, so the tint lands only on pixels the image covered and
    // transparent areas stay clear.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    if (adjustment_ == Adjustment::Darken) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    } else {
        cairo_set_source_rgba(cr, 1, 1, 1, 0.4);
    }
    cairo_paint(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, opacity);
}

} // namespace pf

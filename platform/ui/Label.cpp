/*
 * Draws text with Pango on cairo. Setters store a property and ask for a redraw; text and font
 * changes also make the parent lay out again. draw builds a LayoutKey from the bounds, the fitted
 * font size and the context's matrix. It reuses the kept layout while that key is equal, centres
 * the layout vertically, then paints the shadow, the outline ring and the text in that order.
 * fittedFontSize and drawingExtent keep mutable results keyed on their inputs, so repeated calls
 * with unchanged values shape no text.
 */
#include "platform/ui/Label.h"

#include "platform/ui/ViewRenderer.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace pf {

namespace {

// Smallest size a label shrinks to when no minimum scale is set.
constexpr double kFloorFontSize = 4.0;

// Lays the text out in the font without a drawing context and returns its logical width in points,
// since Pango reports sizes in Pango units.
double naturalWidth(const Font& font, const std::string& text) {
    PangoLayout* layout = font.createLayout(nullptr, text);
    int w = 0, h = 0;
    pango_layout_get_size(layout, &w, &h);
    g_object_unref(layout);
    return static_cast<double>(w) / PANGO_SCALE;
}

// Justified and Natural map to left here; configureLayout turns justification on separately.
PangoAlignment pangoAlignment(TextAlignment a) {
    switch (a) {
    case TextAlignment::Center:
        return PANGO_ALIGN_CENTER;
    case TextAlignment::Right:
        return PANGO_ALIGN_RIGHT;
    default:
        return PANGO_ALIGN_LEFT;
    }
}

} // namespace

Label::Label() {
    setUserInteractionEnabled(false);
}

Label::Label(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
}

void Label::setText(std::string text) {
    if (text_ != text) {
        text_ = std::move(text);
        sizeChanged();
    }
}

void Label::setFont(const Font& font) {
    if (!(font_ == font)) {
        font_ = font;
        sizeChanged();
    }
}

void Label::sizeChanged() {
    // A parent that sizes the label from its text (a button) lays out again.
    if (superview()) {
        superview()->setNeedsLayout();
    }
    setNeedsDisplay();
}

void Label::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void Label::setShadowColor(const Color& color) {
    shadowColor_ = color;
    setNeedsDisplay();
}

void Label::setShadowOffset(Size offset) {
    shadowOffset_ = offset;
    setNeedsDisplay();
}

void Label::setOutlineWidth(double points) {
    // NaN and infinity become 0 and negatives clamp to 0, so the ring's stroke width is never
    // negative.
    outlineWidth_ = std::isfinite(points) ? std::max(0.0, points) : 0.0;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    lineBreakMode_ = mode;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    // A negative count becomes 0, meaning as many lines as fit.
    numberOfLines_ = std::max(0, lines);
    setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts) {
    adjustsFontSize_ = adjusts;
    setNeedsDisplay();
}

void Label::setMinimumScaleFactor(double factor) {
    // A factor of 1 or more stores 1, which makes the minimum equal the font size, so the text
    // never shrinks.
    minimumScaleFactor_ = std::clamp(factor, 0.0, 1.0);
    setNeedsDisplay();
}

void Label::setEnabled(bool enabled) {
    enabled_ = enabled;
    setNeedsDisplay();
}

double Label::fittedFontSize() const {
    const double size = font_.pointSize();
    const double available = bounds().width();
    // Only single-line labels with adjusting on, non-empty text and a positive width shrink; all
    // others draw at the font's own size.
    if (!adjustsFontSize_ || numberOfLines_ != 1 || text_.empty() || available <= 0) {
        return size;
    }
    FitKey key{text_, font_, available, minimumScaleFactor_};
    // A negative fittedSize_ means nothing has been worked out yet. Any change to the text, font,
    // width or factor makes the key differ and forces a new measurement.
    if (fittedSize_ >= 0 && key == fitKey_) {
        return fittedSize_;
    }
    fittedSize_ = fitFontSize(available);
    fitKey_ = std::move(key);
    return fittedSize_;
}

double Label::fitFontSize(double available) const {
    const double size = font_.pointSize();
    const double natural = naturalWidth(font_, text_);
    if (natural <= available) {
        return size;
    }
    // With a factor of 0.5 on a 20-point font the minimum is 10; with no factor it is 4 points, or
    // the font's own size if that is smaller.
    const double minimum =
        minimumScaleFactor_ > 0 ? size * minimumScaleFactor_ : std::min(size, kFloorFontSize);
    // Width grows almost linearly with the size; step down the last bit that rounding leaves.
    double fitted = std::max(minimum, size * available / natural);
    // Makes at most eight further measurements, each 2% smaller, and never goes below the minimum.
    // For example, with size 20, 100 available and 125 natural, the first guess is 16; if that
    // measures 101, the next is 15.68. Text still too wide at the minimum overflows by its line
    // break mode.
    for (int i = 0; i < 8 && fitted > minimum; ++i) {
        if (naturalWidth(font_.withSize(fitted), text_) <= available) {
            break;
        }
        fitted = std::max(minimum, fitted * 0.98);
    }
    return fitted;
}

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) {
        return {};
    }
    if (numberOfLines_ == 1) {
        // One-line sizes come straight from the font unrounded. Multi-line sizes are rounded up to
        // whole points, and a width that is not positive is passed as 0.
        return font_.sizeOfString(text_);
    }
    const Size s = font_.sizeOfString(text_, size.width > 0 ? size.width : 0, numberOfLines_);
    return {std::ceil(s.width), std::ceil(s.height)};
}

Label::LayoutKey Label::layoutKeyFor(const Rect& bounds) const {
    LayoutKey key{text_,         font_.withSize(fittedFontSize()), alignment_, lineBreakMode_, 1,
                  bounds.width()};
    if (numberOfLines_ != 1) {
        // At most the lines asked for, and never more than the bounds hold.
        int lines = numberOfLines_;
        // This is how many whole lines of the fitted font fit in the height, at least 1; for
        // example, a height of 50 with a line height of 20.5 gives 2.
        const int fit = std::max(1, static_cast<int>(bounds.height() / key.font.lineHeight()));
        if (lines == 0 || lines > fit) {
            lines = fit;
        }
        // Stored negative because Pango reads a negative height as a line limit. This also keeps a
        // one-line limit distinct from the single-paragraph value of 1.
        key.lines = -lines;
    }
    return key;
}

Rect Label::drawingExtent(const Rect& bounds) const {
    // Mirrors draw's early return: nothing is painted, so the extent is just the bounds.
    if (text_.empty() || textColor_.isClear()) {
        return bounds;
    }
    const bool shadow = !shadowColor_.isClear();
    // Without a shadow the offset and outline are zeroed, so changing them does not force a new
    // measurement. The key's matrix stays all zero here.
    ExtentKey key{layoutKeyFor(bounds), bounds, shadow ? shadowOffset_ : Size(),
                  shadow ? outlineWidth_ : 0.0, shadow};
    if (extentKnown_ && key == extentKey_) {
        return extent_;
    }
    // Measured on the shared context, not the device's: the difference is hinting, well
    // inside the compositor's margin.
    PangoLayout* layout = key.layout.font.createLayout(nullptr, key.layout.text);
    configureLayout(layout, key.layout);
    PangoRectangle ink{}, logical{};
    pango_layout_get_extents(layout, &ink, &logical);
    g_object_unref(layout);
    const auto points = [](int v) { return static_cast<double>(v) / PANGO_SCALE; };
    // The text's origin as draw places it.
    const double x = bounds.x();
    // Uses the same vertical centring as draw. It goes above the top when the text is taller than
    // the bounds; for example, a height of 20 with text 30 tall starts 5 points above.
    const double y = bounds.y() + (bounds.height() - points(logical.height)) / 2;
    const Rect glyphs{x + points(ink.x), y + points(ink.y), points(ink.width), points(ink.height)};
    Rect extent = bounds;
    // Empty ink, such as text of spaces only, adds nothing to the bounds.
    if (!glyphs.isEmpty()) {
        extent = extent.unionWith(glyphs);
        if (shadow) {
            extent = extent.unionWith(
                {glyphs.origin + Point(key.shadowOffset.width, key.shadowOffset.height),
                 glyphs.size});
            // The ring is stroked at the text's own origin with twice the outline width, so it
            // reaches the outline width past each glyph edge.
            extent = extent.unionWith(glyphs.insetBy(-key.outline, -key.outline));
        }
    }
    extentKey_ = std::move(key);
    extent_ = extent;
    extentKnown_ = true;
    return extent;
}

void Label::draw(cairo_t* cr, const Rect& bounds, double opacity) {
    if (text_.empty() || textColor_.isClear()) {
        return;
    }
    LayoutKey key = layoutKeyFor(bounds);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const double matrix[6] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    // Copies the context's transform into the key in cairo_matrix_t field order, so a change of
    // scale or rotation lays the text out again.
    std::copy(std::begin(matrix), std::end(matrix), std::begin(key.matrix));
    PangoLayout* layout = layoutFor(cr, key);
    int w = 0, h = 0;
    pango_layout_get_size(layout, &w, &h);
    const double textHeight = static_cast<double>(h) / PANGO_SCALE;
    const double x = bounds.x();
    const double y = bounds.y() + (bounds.height() - textHeight) / 2;

    // A disabled label draws its colour at half its alpha.
    const Color color =
        enabled_ ? textColor_ : textColor_.withAlphaComponent(textColor_.alpha() * 0.5);
    const bool shadow = !shadowColor_.isClear();
    // A group is needed only for a shadow with partial opacity. Otherwise the overlapping shadow,
    // ring and text, each painted at reduced alpha, would show through one another.
    const bool group = opacity < 1.0 && shadow;
    const double paintOpacity = group ? 1.0 : opacity;
    if (group) {
        cairo_push_group(cr);
    }
    // A pattern colour fills the glyph outlines through the renderer's path fill. A plain colour
    // shows the layout and then drops the path, so the next move_to starts clean.
    auto paint = [&](const Color& c, double dx, double dy) {
        cairo_move_to(cr, x + dx, y + dy);
        if (c.isPattern()) {
            pango_cairo_layout_path(cr, layout);
            ViewRenderer::fillPath(cr, c, paintOpacity);
        } else {
            cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha() * paintOpacity);
            pango_cairo_show_layout(cr, layout);
            cairo_new_path(cr);
        }
    };
    if (shadow) {
        paint(shadowColor_, shadowOffset_.width, shadowOffset_.height);
        // The ring is drawn only for a solid shadow colour, with round joins so the corners do not
        // spike.
        if (outlineWidth_ > 0 && !shadowColor_.isPattern()) {
            cairo_move_to(cr, x, y);
            pango_cairo_layout_path(cr, layout);
            cairo_set_line_width(cr, 2 * outlineWidth_);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            const Color& c = shadowColor_;
            cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha() * paintOpacity);
            cairo_stroke(cr);
        }
    }
    // The text is painted last, so it sits on top of the shadow and ring.
    paint(color, 0, 0);
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, opacity);
    }
}

void Label::LayoutRelease::operator()(PangoLayout* layout) const {
    g_object_unref(layout);
}

PangoLayout* Label::layoutFor(cairo_t* cr, const LayoutKey& key) {
    // The layout is reused only when every key field, the matrix included, matches.
    if (layout_ && key == layoutKey_) {
        return layout_.get();
    }
    // reset releases the previous layout through LayoutRelease.
    layout_.reset(key.font.createLayout(cr, key.text));
    configureLayout(layout_.get(), key);
    layoutKey_ = key;
    return layout_.get();
}

void Label::configureLayout(PangoLayout* layout, const LayoutKey& key) {
    pango_layout_set_alignment(layout, pangoAlignment(key.alignment));
    pango_layout_set_justify(layout, key.alignment == TextAlignment::Justified);
    // The width is in Pango units; for example, 100 points gives 102400.
    pango_layout_set_width(layout, static_cast<int>(key.width * PANGO_SCALE));
    // Only a numberOfLines_ of 1 reaches this, since multi-line keys hold negative counts;
    // single-paragraph mode keeps newlines on one line.
    if (key.lines == 1) {
        pango_layout_set_single_paragraph_mode(layout, TRUE);
    } else {
        // CharWrap breaks between any characters; every other mode wraps at words and falls back
        // to characters for words too long for the line.
        pango_layout_set_wrap(layout, key.lineBreakMode == LineBreakMode::CharWrap
                                          ? PANGO_WRAP_CHAR
                                          : PANGO_WRAP_WORD_CHAR);
        pango_layout_set_height(layout, key.lines);
    }
    // Every mode not listed, wrap modes included, ends overflowing text with an ellipsis.
    switch (key.lineBreakMode) {
    case LineBreakMode::TruncateHead:
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_START);
        break;
    case LineBreakMode::TruncateMiddle:
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE);
        break;
    case LineBreakMode::Clip:
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
        break;
    default:
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        break;
    }
}

} // namespace pf

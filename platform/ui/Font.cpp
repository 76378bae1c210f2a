/*
 * Measures and lays out text with Pango on Cairo. Every layout gets unhinted metrics and outlines,
 * so sizes do not depend on the target surface. It also gets a font description built from the
 * family, weight and absolute size. Measuring lays out on a shared 1x1 image surface, then reads
 * the layout's extent in Pango units and divides by PANGO_SCALE.
 */
#include "platform/ui/Font.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>

namespace pf {

namespace {

// Text measures the same at every scale: metrics unhinted, outlines unhinted.
void applyFontOptions(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

cairo_t* measuringContext() {
    struct Holder {
        // Created on the first call and freed at program exit; every measuring layout shares this
        // surface and context.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(surface);
        ~Holder() {
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
    };
    static Holder holder;
    return holder.cr;
}

} // namespace

Font::Font(std::string family, double pointSize, bool bold)
    : family_(std::move(family)), size_(pointSize), bold_(bold) {}

PangoFontDescription* Font::createDescription() const {
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, family_.c_str());
    pango_font_description_set_weight(desc, bold_ ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // A size of zero or less falls back to 1, so Pango always gets a positive size.
    const double size = size_ > 0 ? size_ : 1.0;
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    return desc;
}

PangoLayout* Font::createLayout(cairo_t* cr, const std::string& utf8) const {
    PangoLayout* layout = pango_cairo_create_layout(cr ? cr : measuringContext());
    applyFontOptions(pango_layout_get_context(layout));
    // Tells the layout its context changed, so the options just set take effect before text is
    // laid out.
    pango_layout_context_changed(layout);
    PangoFontDescription* desc = createDescription();
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    return layout;
}

double Font::lineHeight() const {
    // "Ag" reaches both ascent and descent, so the height is one full line whatever text is later
    // drawn.
    PangoLayout* layout = createLayout(nullptr, "Ag");
    int w = 0, h = 0;
    pango_layout_get_size(layout, &w, &h);
    g_object_unref(layout);
    return static_cast<double>(h) / PANGO_SCALE;
}

Size Font::sizeOfString(const std::string& utf8) const {
    if (utf8.empty()) {
        return {};
    }
    PangoLayout* layout = createLayout(nullptr, utf8);
    int w = 0, h = 0;
    pango_layout_get_size(layout, &w, &h);
    g_object_unref(layout);
    // Rounded up: a width of 51.2 gives 52. The wrapping overload below returns unrounded values.
    return {std::ceil(static_cast<double>(w) / PANGO_SCALE),
            std::ceil(static_cast<double>(h) / PANGO_SCALE)};
}

Size Font::sizeOfString(const std::string& utf8, double width, int maxLines) const {
    if (utf8.empty()) {
        return {};
    }
    PangoLayout* layout = createLayout(nullptr, utf8);
    if (width > 0) {
        // Width goes in Pango units; WORD_CHAR breaks between words and inside a word only when
        // that word alone is too wide.
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    int w = 0, h = 0;
    pango_layout_get_size(layout, &w, &h);
    const int lines = pango_layout_get_line_count(layout);
    // Past maxLines, the iterator steps maxLines - 1 times to the last line shown, and the height
    // is that line's logical bottom. With two lines of 20 each and maxLines 2, h is the second
    // line's y 20 plus 20, or 40 after scaling; the width stays that of the whole wrapped text.
    if (maxLines > 0 && lines > maxLines) {
        // Height down to the bottom of the last line shown.
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        for (int i = 0; i < maxLines - 1; ++i) {
            pango_layout_iter_next_line(iter);
        }
        PangoRectangle lineRect{};
        pango_layout_iter_get_line_extents(iter, nullptr, &lineRect);
        h = lineRect.y + lineRect.height;
        pango_layout_iter_free(iter);
    }
    g_object_unref(layout);
    return {static_cast<double>(w) / PANGO_SCALE, static_cast<double>(h) / PANGO_SCALE};
}

} // namespace pf

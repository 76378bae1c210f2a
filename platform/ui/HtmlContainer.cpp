/*
 * Implements the litehtml container: litehtml calls back here to create fonts and measure text
 * with pango, to draw text, list markers, backgrounds and borders into a cairo context, and to
 * resolve and register image addresses. Fonts are heap objects passed to litehtml as opaque
 * handles and reclaimed in delete_font. Clips pushed by set_clip form a stack that each draw call
 * intersects inside its own cairo_save/cairo_restore pair. Images travel in a loop: load_image
 * lists addresses, the owner drains them with takeRequestedImages, fetches them elsewhere and
 * hands them back through setImage, and imageFor resolves the same way to find them when drawing.
 */
#include "platform/ui/HtmlContainer.h"

#include "platform/foundation/UrlParts.h"
#include "platform/ui/HtmlDrawWorker.h"

#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pf {

namespace {

// What a document looks like before its own styles: the usual defaults of the web.
constexpr const char* kUserAgentStyles = R"css(
html { display: block; position: relative; }
head, script, style, title, meta, link, base, noscript, template, area, param { display: none; }
body { display: block; margin: 8px; }
address, article, aside, blockquote, center, dd, details, dialog, dir, div, dl, dt,
fieldset, figcaption, figure, footer, form, header, hgroup, main, menu, nav, ol, p,
pre, section, summary, ul, h1, h2, h3, h4, h5, h6, hr, legend { display: block; }
p, blockquote, dl, figure, pre { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { font-size: 1em; margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: smaller; }
big { font-size: larger; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
center { text-align: center; }
a:link, a { color: #0000ee; text-decoration: underline; cursor: pointer; }
ul, ol, menu, dir { margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul { list-style-type: circle; margin-top: 0; margin-bottom: 0; }
li { display: list-item; }
pre, code, kbd, samp, tt { font-family: monospace; }
pre { white-space: pre; }
hr { border-style: inset; border-width: 1px; margin-top: 0.5em; margin-bottom: 0.5em; }
img { display: inline-block; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
)css";

// Used when litehtml passes a null or empty face name, and reported as the default font name.
constexpr const char* kDefaultFont = "DejaVu Sans";

// Pages are measured on the layout thread and drawn on the main thread; a pango context
// serves one thread only, so each thread measures with its own.
PangoContext* measuringContext() {
    // Ties the context's lifetime to the thread: it is created on the thread's first measurement
    // and unreferenced when that thread ends.
    struct Owned {
        Owned() : context(pango_font_map_create_context(pango_cairo_font_map_get_default())) {}
        ~Owned() { g_object_unref(context); }
        PangoContext* context;
    };
    // thread_local gives each thread its own instance, so no locking is needed around pango calls
    // made with it.
    thread_local Owned owned;
    return owned.context;
}

// cairo identifies user data by the key's address, so only this object's identity matters, never
// its contents.
const cairo_user_data_key_t kStopDrawingKey{};

// A process-wide counter shared by every container, read through drawsOffTheDrawingThread.
std::atomic<int> offThreadDraws{0};

// True once the drawing into cr was abandoned: what is left of it is not drawn. Counts the
// draw calls made off the drawing thread.
bool skipDrawing(cairo_t* cr) {
    if (!HtmlDrawWorker::isWorkerThread()) {
        ++offThreadDraws;
    }
    // Null when stopDrawingWhen was never called for this cr, and drawing then always proceeds.
    const auto* flag =
        static_cast<const std::atomic<bool>*>(cairo_get_user_data(cr, &kStopDrawingKey));
    // A relaxed load is enough because the flag only ends drawing early and guards no other data.
    return flag && flag->load(std::memory_order_relaxed);
}

void setColor(cairo_t* cr, const litehtml::web_color& c) {
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

// Appends a closed path around box with elliptical corners, for the caller to clip or fill; a box
// with no width or height adds nothing.
void addRoundedBox(cairo_t* cr, const litehtml::position& box, const litehtml::border_radiuses& r) {
    const double x = box.x, y = box.y, w = box.width, h = box.height;
    if (w <= 0 || h <= 0) {
        return;
    }
    // Draws a unit-circle arc under a temporary translate and scale, giving an elliptical arc; the
    // restore undoes only the transform, while the arc stays in the path.
    auto corner = [&](double cx, double cy, double rx, double ry, double from, double to) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, to);
        cairo_restore(cr);
    };
    // Each radius is capped at half the side, so opposite corners cannot overlap: a radius of 30
    // on a 40-wide box becomes 20.
    const double tlx = std::min<double>(r.top_left_x, w / 2),
                 tly = std::min<double>(r.top_left_y, h / 2);
    const double trx = std::min<double>(r.top_right_x, w / 2),
                 tr_y = std::min<double>(r.top_right_y, h / 2);
    const double brx = std::min<double>(r.bottom_right_x, w / 2),
                 bry = std::min<double>(r.bottom_right_y, h / 2);
    const double blx = std::min<double>(r.bottom_left_x, w / 2),
                 bly = std::min<double>(r.bottom_left_y, h / 2);
    // Starts a fresh sub-path so the rounded box is not joined to any point already in the path.
    cairo_new_sub_path(cr);
    // A corner that is zero on either axis stays square, as a plain move or line to the box
    // corner.
    if (tlx > 0 && tly > 0) {
        corner(x + tlx, y + tly, tlx, tly, M_PI, 1.5 * M_PI);
    } else {
        cairo_move_to(cr, x, y);
    }
    if (trx > 0 && tr_y > 0) {
        corner(x + w - trx, y + tr_y, trx, tr_y, 1.5 * M_PI, 2 * M_PI);
    } else {
        cairo_line_to(cr, x + w, y);
    }
    if (brx > 0 && bry > 0) {
        corner(x + w - brx, y + h - bry, brx, bry, 0, 0.5 * M_PI);
    } else {
        cairo_line_to(cr, x + w, y + h);
    }
    if (blx > 0 && bly > 0) {
        corner(x + blx, y + h - bly, blx, bly, 0.5 * M_PI, M_PI);
    } else {
        cairo_line_to(cr, x, y + h);
    }
    cairo_close_path(cr);
}

} // namespace

// The object behind each font handle: it owns the pango description, keeps litehtml's decoration
// bits for draw_text, and keeps the metrics computed once in create_font.
struct HtmlContainer::Font {
    PangoFontDescription* description = nullptr;
    unsigned decoration = 0;
    litehtml::font_metrics metrics;
};

// documentURL_ is declared before baseURL_, so it is initialised first and copies baseURL before
// the move empties it.
HtmlContainer::HtmlContainer(std::string baseURL, int clientWidth, int clientHeight)
    : documentURL_(baseURL), baseURL_(std::move(baseURL)), clientWidth_(clientWidth),
      clientHeight_(clientHeight),
      scaledImages_(std::make_unique<ScaledImageCache>(kMaxScaledImageBytes)) {}

int HtmlContainer::drawsOffTheDrawingThread() {
    return offThreadDraws.load();
}

// cairo stores a non-const pointer, hence the cast; the flag is only ever loaded, and the null
// destroy callback leaves its ownership with the caller.
void HtmlContainer::stopDrawingWhen(cairo_t* cr, const std::atomic<bool>* abandoned) {
    cairo_set_user_data(cr, &kStopDrawingKey, const_cast<std::atomic<bool>*>(abandoned), nullptr);
}

HtmlContainer::~HtmlContainer() = default;

// The function-local static is initialised once, safely across threads, and the master stylesheet
// is parsed only that one time.
litehtml::context& HtmlContainer::context() {
    static litehtml::context* shared = [] {
        auto* made = new litehtml::context; // lives for the process, like a font cache
        made->load_master_stylesheet(kUserAgentStyles);
        return made;
    }();
    return *shared;
}

std::string HtmlContainer::resolveAgainst(const std::string& address,
                                          const std::string& base) const {
    std::string trimmed = address;
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    trimmed.erase(trimmed.begin(), std::find_if(trimmed.begin(), trimmed.end(), notSpace));
    trimmed.erase(std::find_if(trimmed.rbegin(), trimmed.rend(), notSpace).base(), trimmed.end());
    // An address that already carries a scheme is returned as it is, whatever the base.
    if (!urlScheme(trimmed).empty()) {
        return trimmed;
    }
    // With no base, a relative address has nothing to resolve against and yields "".
    if (base.empty()) {
        return "";
    }
    return litehtml::resolve(litehtml::url(base), litehtml::url(trimmed)).string();
}

std::string HtmlContainer::resolve(const std::string& address) const {
    return resolveAgainst(address, baseURL_);
}

void HtmlContainer::setClientSize(int width, int height) {
    clientWidth_ = width;
    clientHeight_ = height;
}

// Empties the list but keeps askedImages_, so an address already handed out is never listed again
// by this container.
std::vector<std::string> HtmlContainer::takeRequestedImages() {
    return std::exchange(requestedImages_, {});
}

// A null image is ignored; a second image for the same url replaces the first.
void HtmlContainer::setImage(const std::string& url, std::shared_ptr<Image> image) {
    if (image) {
        images_[url] = std::move(image);
    }
}

// Resets to empty, so a click is reported once.
std::string HtmlContainer::takeClickedAnchor() {
    return std::exchange(clickedAnchor_, {});
}

// The returned handle owns a heap Font until litehtml passes it to delete_font.
litehtml::uint_ptr HtmlContainer::create_font(const litehtml::tchar_t* faceName, int size,
                                              int weight, litehtml::font_style italic,
                                              unsigned int decoration, litehtml::font_metrics* fm) {
    auto font = std::make_unique<Font>();
    font->description = pango_font_description_new();
    // Quotes are turned into spaces, so a CSS face such as "'Foo'" reaches pango without quote
    // characters.
    std::string family = faceName && *faceName ? faceName : kDefaultFont;
    std::replace(family.begin(), family.end(), '"', ' ');
    std::replace(family.begin(), family.end(), '\'', ' ');
    pango_font_description_set_family(font->description, family.c_str());
    // Size is clamped to 1..1000 pixels and set in pango units, as an absolute size that ignores
    // the display resolution.
    pango_font_description_set_absolute_size(font->description,
                                             std::clamp(size, 1, 1000) * double(PANGO_SCALE));
    // Clamped to pango's weight range before the cast, so any CSS weight maps to a valid
    // PangoWeight.
    pango_font_description_set_weight(font->description,
                                      static_cast<PangoWeight>(std::clamp(weight, 100, 1000)));
    pango_font_description_set_style(font->description, italic == litehtml::fontStyleItalic
                                                            ? PANGO_STYLE_ITALIC
                                                            : PANGO_STYLE_NORMAL);
    font->decoration = decoration;

    // Metrics come from this thread's measuring context, the same one text_width uses.
    PangoFontMetrics* metrics =
        pango_context_get_metrics(measuringContext(), font->description, nullptr);
    font->metrics.ascent = PANGO_PIXELS(pango_font_metrics_get_ascent(metrics));
    font->metrics.descent = PANGO_PIXELS(pango_font_metrics_get_descent(metrics));
    font->metrics.height = font->metrics.ascent + font->metrics.descent;
    // The x-height is taken as half the ascent, at least 1: an ascent of 12 gives 6.
    font->metrics.x_height = std::max(1, font->metrics.ascent / 2);
    font->metrics.draw_spaces = decoration != litehtml::font_decoration_none;
    pango_font_metrics_unref(metrics);
    if (fm) {
        *fm = font->metrics;
    }
    // Ownership passes to litehtml as an integer handle.
    return reinterpret_cast<litehtml::uint_ptr>(font.release());
}

// Taking the pointer back into a unique_ptr frees the Font; a zero handle does nothing.
void HtmlContainer::delete_font(litehtml::uint_ptr hFont) {
    std::unique_ptr<Font> font(reinterpret_cast<Font*>(hFont));
    if (font && font->description) {
        pango_font_description_free(font->description);
    }
}

int HtmlContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
    auto* font = reinterpret_cast<Font*>(hFont);
    if (!font || !text) {
        return 0;
    }
    // stopped_ latches: after the first true from stop_, later calls return 0 without asking
    // again, so the layout finishes quickly with zero widths.
    if (stopped_ || (stop_ && stop_())) {
        stopped_ = true;
        return 0;
    }
    // A fresh layout per call, on the thread's own context; only its pixel width is returned.
    PangoLayout* layout = pango_layout_new(measuringContext());
    pango_layout_set_font_description(layout, font->description);
    pango_layout_set_text(layout, text, -1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    return width;
}

// pos is the line box litehtml placed; text is set on its baseline, derived from the box bottom
// and the font descent.
void HtmlContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text,
                              litehtml::uint_ptr hFont, litehtml::web_color color,
                              const litehtml::position& pos) {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    auto* font = reinterpret_cast<Font*>(hFont);
    if (!cr || !font || !text || skipDrawing(cr)) {
        return;
    }
    cairo_save(cr);
    applyClips(cr);
    setColor(cr, color);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, font->description);
    pango_layout_set_text(layout, text, -1);
    // Example: a box from y 100 to 120 with descent 4 puts the baseline at 116.
    const double baseline = pos.bottom() - font->metrics.descent;
    // pango places a layout by its top-left corner, and this is the layout's baseline depth from
    // that top; with 15 the layout is moved to y 101, landing its baseline at 116.
    const double layoutBaseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    cairo_move_to(cr, pos.x, baseline - layoutBaseline);
    pango_cairo_show_layout(cr, layout);
    // The lines under, through and over the text are as long as the text just drawn: no
    // second shaping of it.
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);

    // Each decoration is a filled strip one unit high, in the text colour still set.
    auto line = [&](double y) {
        cairo_rectangle(cr, pos.x, y, width, 1);
        cairo_fill(cr);
    };
    if (font->decoration & litehtml::font_decoration_underline) {
        line(baseline + 1);
    }
    if (font->decoration & litehtml::font_decoration_linethrough) {
        // Line-through sits half the x-height above the baseline.
        line(baseline - font->metrics.x_height / 2.0);
    }
    if (font->decoration & litehtml::font_decoration_overline) {
        // Overline sits at the top of the ascent.
        line(baseline - font->metrics.ascent);
    }
    cairo_restore(cr);
}

// CSS points to pixels at 96 per 72: 12pt gives 16px.
int HtmlContainer::pt_to_px(int pt) const {
    return static_cast<int>(std::lround(pt * 96.0 / 72.0));
}

int HtmlContainer::get_default_font_size() const {
    return 16;
}

const litehtml::tchar_t* HtmlContainer::get_default_font_name() const {
    return kDefaultFont;
}

// An image marker is tried first; a marker image not yet given falls back to the shape drawn for
// the marker type.
void HtmlContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    if (!cr || skipDrawing(cr)) {
        return;
    }
    // Inside the image branch, a given image fills the marker box once, with no repeat.
    if (!marker.image.empty()) {
        if (const Image* image = imageFor(marker.image, marker.baseurl ? marker.baseurl : "")) {
            cairo_save(cr);
            applyClips(cr);
            const Rect box{double(marker.pos.x), double(marker.pos.y), double(marker.pos.width),
                           double(marker.pos.height)};
            fillWithImage(cr, *image, box, box, false, false);
            cairo_restore(cr);
            return;
        }
    }
    cairo_save(cr);
    applyClips(cr);
    setColor(cr, marker.color);
    const double x = marker.pos.x, y = marker.pos.y;
    const double w = marker.pos.width, h = marker.pos.height;
    switch (marker.marker_type) {
    case litehtml::list_style_type_none:
        break;
    case litehtml::list_style_type_circle:
        cairo_new_sub_path(cr);
        // The radius is half a unit short so the one-unit stroke stays inside the marker box.
        cairo_arc(cr, x + w / 2, y + h / 2, std::max(1.0, w / 2 - 0.5), 0, 2 * M_PI);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        break;
    case litehtml::list_style_type_square:
        cairo_rectangle(cr, x, y, w, h);
        cairo_fill(cr);
        break;
    case litehtml::list_style_type_disc:
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w / 2, y + h / 2, std::max(1.0, w / 2), 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    default:
        // Any other type is drawn as its index followed by a dot, using the font litehtml
        // supplies.
        if (marker.font) {
            const std::string number = std::to_string(marker.index) + ".";
            // The state is restored before drawing text because draw_text saves, clips and
            // restores on its own.
            cairo_restore(cr);
            const int width = text_width(number.c_str(), marker.font);
            auto* font = reinterpret_cast<Font*>(marker.font);
            // Right-aligned within the marker box: a box at x 10 and 20 wide, with text 14 wide,
            // puts the text at x 16.
            litehtml::position at(marker.pos.x + marker.pos.width - width, marker.pos.y, width,
                                  font->metrics.height);
            // draw_text puts the baseline at at.y + height - descent, which this makes equal to
            // the marker box bottom.
            at.y = marker.pos.bottom() - font->metrics.height + font->metrics.descent;
            draw_text(hdc, number.c_str(), marker.font, marker.color, at);
            return;
        }
        break;
    }
    cairo_restore(cr);
}

// Only lists the address; fetching is left to the owner, and redraw_on_ready is ignored.
void HtmlContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                               bool) {
    if (!src) {
        return;
    }
    // A page-given base is itself resolved against the page base first, so a relative baseurl
    // works.
    const std::string url = resolveAgainst(src, baseurl && *baseurl ? resolve(baseurl) : baseURL_);
    const std::string scheme = urlScheme(url);
    // Non-http(s) addresses are dropped, as is everything once kMaxImages distinct addresses have
    // been asked for.
    if ((scheme != "http" && scheme != "https") || askedImages_.size() >= kMaxImages) {
        return;
    }
    // The set drops duplicates; the vector keeps the first-asked order for takeRequestedImages.
    if (askedImages_.insert(url).second) {
        requestedImages_.push_back(url);
    }
}

// Resolves exactly as load_image does, so keys match the addresses handed out and then given back
// through setImage.
const Image* HtmlContainer::imageFor(const std::string& src, const std::string& base) const {
    const std::string url = resolveAgainst(src, base.empty() ? baseURL_ : resolve(base));
    const auto found = images_.find(url);
    return found != images_.end() ? found->second.get() : nullptr;
}

// An image not yet given reports 0 by 0; sizes are rounded to whole units.
void HtmlContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                                   litehtml::size& sz) {
    const Image* image = src ? imageFor(src, baseurl ? baseurl : "") : nullptr;
    if (!image) {
        sz.width = sz.height = 0;
        return;
    }
    const Size size = image->size();
    sz.width = static_cast<int>(std::lround(size.width));
    sz.height = static_cast<int>(std::lround(size.height));
}

void HtmlContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    if (!cr || skipDrawing(cr)) {
        return;
    }
    cairo_save(cr);
    applyClips(cr);
    // The background is confined to the rounded border box and then to the clip box.
    addRoundedBox(cr, bg.border_box, bg.border_radius);
    cairo_clip(cr);
    cairo_rectangle(cr, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
    cairo_clip(cr);
    // A fully transparent colour skips the paint.
    if (bg.color.alpha > 0) {
        setColor(cr, bg.color);
        cairo_paint(cr);
    }
    // One tile of image_size is placed at the background position; repeat settings choose which
    // axes tile.
    const Image* image = bg.image.empty() ? nullptr : imageFor(bg.image, bg.baseurl);
    if (image && bg.image_size.width > 0 && bg.image_size.height > 0) {
        const Rect tile{double(bg.position_x), double(bg.position_y), double(bg.image_size.width),
                        double(bg.image_size.height)};
        const Rect box{double(bg.clip_box.x), double(bg.clip_box.y), double(bg.clip_box.width),
                       double(bg.clip_box.height)};
        const bool repeatX = bg.repeat == litehtml::background_repeat_repeat ||
                             bg.repeat == litehtml::background_repeat_repeat_x;
        const bool repeatY = bg.repeat == litehtml::background_repeat_repeat ||
                             bg.repeat == litehtml::background_repeat_repeat_y;
        fillWithImage(cr, *image, tile, box, repeatX, repeatY);
    }
    cairo_restore(cr);
}

// Example: area 0,0,300,200 and tile 50,20,100,80 with no repeat fill just 50,20,100,80; with
// repeatX alone, 0,20,300,80.
void HtmlContainer::fillWithImage(cairo_t* cr, const Image& image, const Rect& tile,
                                  const Rect& area, bool repeatX, bool repeatY) {
    // Any empty rectangle or zero-pixel image draws nothing.
    if (tile.isEmpty() || area.isEmpty() || image.pixelWidth() == 0 || image.pixelHeight() == 0) {
        return;
    }
    Rect fill = area;
    // A non-repeating axis is cut to the tile's span, so only one copy shows along it.
    if (!repeatX) {
        fill = fill.intersection(Rect{tile.x(), fill.y(), tile.width(), fill.height()});
    }
    if (!repeatY) {
        fill = fill.intersection(Rect{fill.x(), tile.y(), fill.width(), tile.height()});
    }
    if (fill.isEmpty()) {
        return;
    }
    // The tile's size on the surface drawn into.
    double wx = tile.width(), wy = 0, hx = 0, hy = tile.height();
    // The tile's edge vectors are mapped to device space and measured by length, so rotation does
    // not shrink them; at scale 2 a 100-wide tile is 200 pixels.
    cairo_user_to_device_distance(cr, &wx, &wy);
    cairo_user_to_device_distance(cr, &hx, &hy);
    const int tileWidth = std::max(1, static_cast<int>(std::lround(std::hypot(wx, wy))));
    const int tileHeight = std::max(1, static_cast<int>(std::lround(std::hypot(hx, hy))));
    // A picture drawn smaller is scaled once to the tile's pixels and that copy is tiled; one
    // drawn larger is scaled by the pattern as it fills, which reads each pixel a few times.
    const bool smaller = tileWidth < image.pixelWidth() || tileHeight < image.pixelHeight();
    // The cache may give no copy, and the original is then drawn and filtered by the pattern.
    std::shared_ptr<const Image> copy =
        smaller ? scaledImages_->scaled(image, tileWidth, tileHeight) : nullptr;
    const Image& source = copy ? *copy : image;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source.surface());
    cairo_matrix_t matrix;
    // The pattern matrix maps user space to picture pixels: the translate applies first, then the
    // scale. A tile at x 50, 100 wide, over 400 pixels, maps user x 75 to pixel 100.
    cairo_matrix_init_scale(&matrix, source.pixelWidth() / tile.width(),
                            source.pixelHeight() / tile.height());
    cairo_matrix_translate(&matrix, -tile.x(), -tile.y());
    cairo_pattern_set_matrix(pattern, &matrix);
    // Repeat is chosen if either axis repeats; the other axis was already cut to the tile, so its
    // repeats never show.
    cairo_pattern_set_extend(pattern, repeatX || repeatY ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    // Shrinking a picture too large to copy reads only the pixels nearest each one drawn.
    cairo_pattern_set_filter(pattern, smaller && !copy ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD);
    // Save and restore keep the pattern from remaining as the source for later drawing.
    cairo_save(cr);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, fill.x(), fill.y(), fill.width(), fill.height());
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
}

// Borders are plain filled strips inside draw_pos; corner radii and style variants other than none
// and hidden are not drawn.
void HtmlContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                 const litehtml::position& draw_pos, bool) {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    if (!cr || skipDrawing(cr)) {
        return;
    }
    auto visible = [](const litehtml::border& b) {
        return b.width > 0 && b.style != litehtml::border_style_none &&
               b.style != litehtml::border_style_hidden;
    };
    cairo_save(cr);
    applyClips(cr);
    const double x = draw_pos.x, y = draw_pos.y, w = draw_pos.width, h = draw_pos.height;
    auto strip = [&](const litehtml::border& b, double sx, double sy, double sw, double sh) {
        if (!visible(b)) {
            return;
        }
        setColor(cr, b.color);
        cairo_rectangle(cr, sx, sy, sw, sh);
        cairo_fill(cr);
    };
    // Top and bottom span the full width and left and right the full height, so the corners are
    // covered twice and the side drawn last shows there.
    strip(borders.top, x, y, w, borders.top.width);
    strip(borders.bottom, x, y + h - borders.bottom.width, w, borders.bottom.width);
    strip(borders.left, x, y, borders.left.width, h);
    strip(borders.right, x + w - borders.right.width, y, borders.right.width, h);
    cairo_restore(cr);
}

void HtmlContainer::set_caption(const litehtml::tchar_t* caption) {
    caption_ = caption ? caption : "";
}

// The base is resolved against the document's own address, not the current base; an empty base
// restores the document address.
void HtmlContainer::set_base_url(const litehtml::tchar_t* base_url) {
    if (base_url && *base_url) {
        baseURL_ = resolveAgainst(base_url, documentURL_);
    } else {
        baseURL_ = documentURL_;
    }
}

void HtmlContainer::link(const std::shared_ptr<litehtml::document>&,
                         const litehtml::element::ptr&) {}

// An empty url is ignored, leaving any earlier unread click in place.
void HtmlContainer::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) {
    if (url && *url) {
        clickedAnchor_ = resolve(url);
    }
}

void HtmlContainer::set_cursor(const litehtml::tchar_t*) {}

// Text that is not valid UTF-8 is left unchanged.
void HtmlContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    if (text.empty() || !g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)) {
        return;
    }
    gchar* changed = nullptr;
    if (tt == litehtml::text_transform_uppercase) {
        changed = g_utf8_strup(text.c_str(), -1);
    } else if (tt == litehtml::text_transform_lowercase) {
        changed = g_utf8_strdown(text.c_str(), -1);
    } else if (tt == litehtml::text_transform_capitalize) {
        // Capitalize uppercases only the first character of the whole string it is given.
        const gchar* second = g_utf8_next_char(text.c_str());
        gchar* first = g_utf8_strup(text.c_str(), second - text.c_str());
        text = std::string(first) + second;
        g_free(first);
        return;
    }
    // Other transforms leave changed null, and the text stays as it is.
    if (changed) {
        text = changed;
        g_free(changed);
    }
}

// Outside style sheets are not fetched: the page's own <style> blocks apply.
void HtmlContainer::import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) {}

// Clips stack; each draw call intersects all of them in push order.
void HtmlContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius,
                             bool valid_x, bool valid_y) {
    litehtml::position box = pos;
    // An axis without a valid clip is widened to ±2^24 units, so it clips nothing in practice; 2 ×
    // 16777216 still fits an int.
    constexpr int kFar = 1 << 24;
    if (!valid_x) {
        box.x = -kFar;
        box.width = 2 * kFar;
    }
    if (!valid_y) {
        box.y = -kFar;
        box.height = 2 * kFar;
    }
    clips_.push_back(Clip{box, radius});
}

// A pop on an empty stack is ignored.
void HtmlContainer::del_clip() {
    if (!clips_.empty()) {
        clips_.pop_back();
    }
}

// Called inside the caller's save/restore, so the clips last only for that draw call.
void HtmlContainer::applyClips(void* context) const {
    auto* cr = static_cast<cairo_t*>(context);
    for (const Clip& clip : clips_) {
        addRoundedBox(cr, clip.box, clip.radius);
        cairo_clip(cr);
    }
}

void HtmlContainer::get_client_rect(litehtml::position& client) const {
    client = litehtml::position(0, 0, clientWidth_, clientHeight_);
}

std::shared_ptr<litehtml::element>
HtmlContainer::create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                              const std::shared_ptr<litehtml::document>&) {
    return nullptr;
}

// Width and height follow setClientSize, while the device size stays fixed at 768 by 1024.
void HtmlContainer::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    media.width = clientWidth_;
    media.height = clientHeight_;
    media.device_width = 768;
    media.device_height = 1024;
    media.color = 8;
    media.color_index = 256;
    media.monochrome = 0;
    media.resolution = 96;
}

// Every page is treated as English, with no culture.
void HtmlContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "en";
    culture = "";
}

} // namespace pf

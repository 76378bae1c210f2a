#pragma once

#include "platform/ui/Geometry.h"

#include <memory>
#include <string>

typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoLayout PangoLayout;
typedef struct _cairo cairo_t;

namespace pf {

// A font by family, size in points and weight. The system font is DejaVu Sans.
class Font {
public:
    Font() = default; // the system font at 17 points
    Font(std::string family, double pointSize, bool bold = false);

    static Font systemFont(double pointSize) { return {kSystemFamily, pointSize, false}; }
    static Font boldSystemFont(double pointSize) { return {kSystemFamily, pointSize, true}; }
    static constexpr const char* kSystemFamily = "DejaVu Sans";

    const std::string& familyName() const { return family_; }
    double pointSize() const { return size_; }
    bool isBold() const { return bold_; }
    Font withSize(double pointSize) const { return {family_, pointSize, bold_}; }

    // Line height as the text layout sets it.
    double lineHeight() const;
    // Size of the text in one line (each side raised to the next whole point).
    Size sizeOfString(const std::string& utf8) const;
    // Size of the text wrapped at width (0 = no wrapping), at most maxLines lines (0 = any).
    Size sizeOfString(const std::string& utf8, double width, int maxLines = 0) const;

    // A new pango description (caller frees with pango_font_description_free).
    PangoFontDescription* createDescription() const;
    // A layout for measuring or drawing text with this font on cr (a shared measuring context
    // when cr is null). Caller unrefs with g_object_unref.
    PangoLayout* createLayout(cairo_t* cr, const std::string& utf8) const;

    bool operator==(const Font&) const = default;

private:
    std::string family_ = kSystemFamily;
    double size_ = 17.0;
    bool bold_ = false;
};

} // namespace pf

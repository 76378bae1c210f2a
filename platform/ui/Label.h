#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace pf {

enum class TextAlignment { Left, Center, Right, Justified, Natural };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// Text in a font and colour (a pattern colour fills the glyphs with the image), centred
// vertically in the bounds. Takes no touches unless interaction is switched on.
class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    // Clear (the default) draws no shadow.
    const Color& shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& color);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset);
    // The shadow colour also rings the glyphs this far (points), so that the text stands out
    // from light and dark backgrounds alike; 0 (the default) draws no ring.
    double outlineWidth() const { return outlineWidth_; }
    void setOutlineWidth(double points);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    // 0 = as many lines as fit.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    // Single-line text too wide for the bounds is drawn smaller, down to
    // minimumScaleFactor times the font size (0 lets it shrink as far as it needs).
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double factor);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // The font size the text is drawn at in the current bounds.
    double fittedFontSize() const;

    Size sizeThatFits(Size size) const override;
    void draw(cairo_t* cr, const Rect& bounds, double opacity) override;
    // The bounds with the text's ink and its shadow, which may reach past them (text taller
    // than the bounds, a shadow offset further than the compositor's margin).
    Rect drawingExtent(const Rect& bounds) const override;
    // Glyphs are composited as pictures; pattern colours fill the glyphs' outlines.
    bool drawIsRectilinear() const override {
        return !textColor_.isPattern() && !shadowColor_.isPattern() && outlineWidth_ <= 0;
    }

private:
    struct LayoutRelease {
        void operator()(PangoLayout* layout) const;
    };
    // What the kept layout was made for; a draw with other values lays the text out again.
    struct LayoutKey {
        std::string text;
        Font font;
        TextAlignment alignment = TextAlignment::Left;
        LineBreakMode lineBreakMode = LineBreakMode::TruncateTail;
        int lines = 1; // numberOfLines_ == 1: one paragraph; otherwise the lines shown
        double width = 0;
        // cr's whole transformation: shaping follows the device scale and turn.
        double matrix[6] = {};
        bool operator==(const LayoutKey&) const = default;
    };
    // What the kept fitted size was worked out for.
    struct FitKey {
        std::string text;
        Font font;
        double width = 0;
        double minimumScaleFactor = 0;
        bool operator==(const FitKey&) const = default;
    };

    // What the kept ink extent was measured for.
    struct ExtentKey {
        LayoutKey layout;
        Rect bounds;
        Size shadowOffset;
        double outline = 0;
        bool shadow = false;
        bool operator==(const ExtentKey&) const = default;
    };

    void sizeChanged();
    double fitFontSize(double available) const;
    // The layout's settings for a draw in bounds; the transformation is left to the caller.
    LayoutKey layoutKeyFor(const Rect& bounds) const;
    static void configureLayout(PangoLayout* layout, const LayoutKey& key);
    // The layout for key on cr, kept from the last draw while key stays the same: shaping
    // the text is most of a label's cost.
    PangoLayout* layoutFor(cairo_t* cr, const LayoutKey& key);

    std::string text_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::blackColor();
    Color shadowColor_ = Color::clearColor();
    Size shadowOffset_{0, -1};
    double outlineWidth_ = 0;
    TextAlignment alignment_ = TextAlignment::Left;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
    int numberOfLines_ = 1;
    bool adjustsFontSize_ = false;
    double minimumScaleFactor_ = 0;
    bool enabled_ = true;

    std::unique_ptr<PangoLayout, LayoutRelease> layout_;
    LayoutKey layoutKey_;
    mutable FitKey fitKey_;
    mutable double fittedSize_ = -1; // < 0: not worked out yet
    // The compositor asks for the extent every frame; measuring shapes the text.
    mutable ExtentKey extentKey_;
    mutable Rect extent_;
    mutable bool extentKnown_ = false;
};

} // namespace pf

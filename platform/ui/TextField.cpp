/*
 * Keeps a single line of UTF-8 text that is edited only at its end. insertText appends filtered
 * and capitalised input, deleteBackward removes the last character, and a typed newline goes to
 * returnPressed. Editing is tied to the window's first responder: becomeFirstResponder and
 * resignFirstResponder each consult the delegate first and send editing control events.
 * endTracking turns a tap into clearing, starting to edit, or both. draw paints the border, then
 * the text or placeholder clipped to textRect, a steady caret at the end, and the clear button.
 */
#include "platform/ui/TextField.h"

#include "platform/ui/ControlPaint.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

namespace pf {

namespace {

// The clear button is drawn 19 points wide, but a tap anywhere in the field's rightmost 30 points
// hits it.
constexpr double kClearButtonSize = 19;
constexpr double kClearButtonReach = 30;
const Color kPlaceholderColor = Color::colorWithWhite(0.7);
const Color kCaretColor{0.0, 0.478, 1.0};

// Left and right text padding for each border style; the trailing return covers values outside the
// named cases.
double horizontalInset(TextBorderStyle style) {
    switch (style) {
    case TextBorderStyle::None:
        return 0;
    case TextBorderStyle::Line:
    case TextBorderStyle::Bezel:
        return 4;
    case TextBorderStyle::RoundedRect:
        return 7;
    }
    return 0;
}

// C0 controls and DEL, which include tab, so typed or pasted tabs are dropped.
bool isControlCharacter(gunichar c) {
    return c < 0x20 || c == 0x7f;
}

} // namespace

TextField::TextField() = default;

TextField::TextField(const Rect& frame) : Control(frame) {}

TextField::~TextField() = default;

// Setting text in code sends no editing-changed event.
void TextField::setText(std::string text) {
    if (text != text_) {
        text_ = std::move(text);
        markDisplayDirty();
    }
}

void TextField::setPlaceholder(std::string placeholder) {
    placeholder_ = std::move(placeholder);
    markDisplayDirty();
}

void TextField::setFont(const Font& font) {
    font_ = font;
    markDisplayDirty();
}

void TextField::setTextColor(const Color& color) {
    textColor_ = color;
    markDisplayDirty();
}

void TextField::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    markDisplayDirty();
}

void TextField::setBorderStyle(TextBorderStyle style) {
    borderStyle_ = style;
    markDisplayDirty();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
    clearButtonMode_ = mode;
    markDisplayDirty();
}

void TextField::setContentVerticalAlignment(ControlContentVerticalAlignment alignment) {
    verticalAlignment_ = alignment;
    markDisplayDirty();
}

bool TextField::becomeFirstResponder() {
    // Already editing counts as success, so repeated taps do not resend editing-did-begin.
    if (editing_) {
        return true;
    }
    Window* window = Window::windowOf(this);
    if (!window || !isEnabled()) {
        return false;
    }
    // The delegate may veto before the window is asked, so a refused field never takes first
    // responder.
    if (delegate_ && !delegate_->textFieldShouldBeginEditing(*this)) {
        return false;
    }
    if (!window->setFirstResponder(this, *this)) {
        return false;
    }
    // State changes only after the window accepts; the began event goes out before the delegate's
    // did-begin call.
    editing_ = true;
    markDisplayDirty();
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    if (delegate_) {
        delegate_->textFieldDidBeginEditing(*this);
    }
    return true;
}

bool TextField::resignFirstResponder() {
    if (!editing_) {
        return true;
    }
    if (delegate_ && !delegate_->textFieldShouldEndEditing(*this)) {
        return false;
    }
    // Cleared before the window is told, so any call back into this method from
    // clearFirstResponder returns at once.
    editing_ = false;
    if (Window* window = Window::windowOf(this)) {
        window->clearFirstResponder(this);
    }
    markDisplayDirty();
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    if (delegate_) {
        delegate_->textFieldDidEndEditing(*this);
    }
    return true;
}

void TextField::willMoveToSuperview(View* newSuperview) {
    // Leaving the view tree ends editing, going through the delegate like any other resign.
    if (!newSuperview && editing_) {
        resignFirstResponder();
    }
}

std::string TextField::capitalized(const std::string& typed) const {
    if (autocapitalization_ == TextAutocapitalizationType::AllCharacters) {
        // g_utf8_strup returns a newly allocated string, which is freed here after copying.
        gchar* upper = g_utf8_strup(typed.c_str(), static_cast<gssize>(typed.size()));
        std::string result(upper);
        g_free(upper);
        return result;
    }
    if (autocapitalization_ == TextAutocapitalizationType::None) {
        return typed;
    }
    // Any mode other than Words capitalises only after a sentence stop. Example: text "hi."
    // followed by typed " there": the space after '.' sets atStart, so 't' becomes 'T'. In Words
    // mode every space does this.
    const bool words = autocapitalization_ == TextAutocapitalizationType::Words;
    // Where the text typed so far leaves us: at the start of a word or sentence?
    bool atStart = true;
    bool afterStop = true;
    // Replays the existing text so the state carries on from earlier inserts; empty text starts at
    // both a word start and a sentence start.
    for (const char* p = text_.c_str(); *p; p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        if (g_unichar_isspace(c)) {
            atStart = words || afterStop;
        } else {
            atStart = false;
            afterStop = c == '.' || c == '!' || c == '?';
        }
    }
    std::string result;
    for (const char* p = typed.c_str(); *p; p = g_utf8_next_char(p)) {
        gunichar c = g_utf8_get_char(p);
        if (g_unichar_isspace(c)) {
            atStart = words || afterStop;
        } else {
            if (atStart && g_unichar_isalpha(c)) {
                c = g_unichar_toupper(c);
            }
            atStart = false;
            afterStop = c == '.' || c == '!' || c == '?';
        }
        // g_unichar_to_utf8 writes at most 6 bytes, so 8 is enough.
        char buffer[8] = {};
        const gint length = g_unichar_to_utf8(c, buffer);
        result.append(buffer, static_cast<size_t>(length));
    }
    return result;
}

void TextField::insertText(const std::string& utf8) {
    if (!editing_ || !g_utf8_validate(utf8.c_str(), static_cast<gssize>(utf8.size()), nullptr)) {
        return;
    }
    std::string typed;
    bool returned = false;
    // Input after the first newline or carriage return is discarded, and that newline acts as
    // return.
    for (const char* p = utf8.c_str(); *p; p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        if (c == '\n' || c == '\r') {
            returned = true;
            break;
        }
        if (!isControlCharacter(c)) {
            typed.append(p, static_cast<size_t>(g_utf8_next_char(p) - p));
        }
    }
    std::string added = capitalized(typed);
    // Zero means no limit. The limit counts characters, not bytes: with a limit of 5, text "abc"
    // and added "def", room is 2 and "de" is kept.
    if (maximumLength_ > 0) {
        // Counted after capitalising, which can turn one character into two.
        const auto length =
            static_cast<size_t>(g_utf8_strlen(text_.c_str(), static_cast<gssize>(text_.size())));
        const size_t room = length < maximumLength_ ? maximumLength_ - length : 0;
        const char* end = added.c_str();
        for (size_t n = 0; n < room && *end; ++n) {
            end = g_utf8_next_char(end);
        }
        added.resize(static_cast<size_t>(end - added.c_str()));
    }
    // Editing-changed fires only when something was added; return is still handled when nothing
    // was.
    if (!added.empty()) {
        text_ += added;
        textChanged();
    }
    if (returned) {
        returnPressed();
    }
}

void TextField::deleteBackward() {
    if (!editing_ || text_.empty()) {
        return;
    }
    // Example: "né" ends in bytes C3 A9; A9 is a continuation byte, so end backs up to C3 and the
    // whole é is erased.
    size_t end = text_.size() - 1;
    // Back over continuation bytes to the start of the last character.
    while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) {
        --end;
    }
    text_.erase(end);
    textChanged();
}

void TextField::textChanged() {
    markDisplayDirty();
    sendActionsForControlEvents(ControlEventEditingChanged);
}

void TextField::returnPressed() {
    // A delegate refusal keeps editing going; otherwise did-end-on-exit is sent before editing
    // ends.
    if (delegate_ && !delegate_->textFieldShouldReturn(*this)) {
        return;
    }
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    resignFirstResponder();
}

void TextField::clearText() {
    // The delegate is asked even when the text is already empty; no event follows in that case.
    if (delegate_ && !delegate_->textFieldShouldClear(*this)) {
        return;
    }
    if (!text_.empty()) {
        text_.clear();
        textChanged();
    }
}

bool TextField::isClearButtonVisible() const {
    // Empty text never shows the button, whatever the mode.
    if (text_.empty()) {
        return false;
    }
    switch (clearButtonMode_) {
    case TextFieldViewMode::Never:
        return false;
    case TextFieldViewMode::WhileEditing:
        return editing_;
    case TextFieldViewMode::UnlessEditing:
        return !editing_;
    case TextFieldViewMode::Always:
        return true;
    }
    return false;
}

Rect TextField::clearButtonRect() const {
    const Rect b = bounds();
    return {b.maxX() - kClearButtonSize - 6, b.midY() - kClearButtonSize / 2, kClearButtonSize,
            kClearButtonSize};
}

Rect TextField::textRect() const {
    const Rect b = bounds();
    const double inset = horizontalInset(borderStyle_);
    double right = inset;
    if (isClearButtonVisible()) {
        // Reserves room for the button plus its margins; the button itself sits 6 points from the
        // edge.
        right = kClearButtonSize + 10;
    }
    // The width floors at 0, so a narrow field gives no negative rectangle.
    return {b.minX() + inset, b.minY(), std::max(0.0, b.width() - inset - right), b.height()};
}

void TextField::endTracking(Touch& touch) {
    // A touch that left the field before lifting does nothing.
    if (!isTouchInside()) {
        return;
    }
    const Point p = touch.locationInView(this);
    const Rect b = bounds();
    const Rect clearReach{b.maxX() - kClearButtonReach, b.minY(), kClearButtonReach, b.height()};
    // Clearing does not stop the same tap from also starting editing.
    if (isClearButtonVisible() && clearReach.contains(p)) {
        clearText();
    }
    becomeFirstResponder();
}

void TextField::draw(cairo_t* cr, const Rect& bounds, double opacity) {
    if (!isEnabled()) {
        opacity *= 0.5;
    }
    cairo_save(cr);
    switch (borderStyle_) {
    case TextBorderStyle::None:
        break;
    case TextBorderStyle::Line:
        cairo_rectangle(cr, bounds.x() + 0.5, bounds.y() + 0.5, bounds.width() - 1,
                        bounds.height() - 1);
        cairo_set_source_rgba(cr, 0, 0, 0, opacity);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        break;
    case TextBorderStyle::Bezel:
        cairo_rectangle(cr, bounds.x() + 1, bounds.y() + 1, bounds.width() - 2,
                        bounds.height() - 2);
        cairo_set_source_rgba(cr, 0.35, 0.35, 0.35, opacity);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        break;
    case TextBorderStyle::RoundedRect:
        // The rounded field is always white inside, whatever the background colour.
        paint::roundedRect(cr, bounds.insetBy(0.5, 0.5), 5);
        cairo_set_source_rgba(cr, 1, 1, 1, opacity);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.75, 0.75, 0.75, opacity);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        break;
    }

    const Rect area = textRect();
    const bool showPlaceholder = text_.empty();
    const std::string& shown = showPlaceholder ? placeholder_ : text_;
    PangoLayout* layout = font_.createLayout(cr, shown);
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    // The line height is at least the font's line height, so the caret keeps a full height even
    // over a short layout.
    const double lineHeight = std::max(static_cast<double>(height), font_.lineHeight());

    double x = area.minX();
    if (alignment_ == TextAlignment::Center) {
        x = area.midX() - width / 2.0;
    } else if (alignment_ == TextAlignment::Right) {
        x = area.maxX() - width;
    }
    // Wide text is shifted only while editing; otherwise it is clipped at the far end.
    if (editing_ && !showPlaceholder && width > area.width()) {
        x = area.maxX() - width; // keep the end, where typing goes, in sight
    }
    // Centred by default; Top and Bottom pin the line to the text area's edges.
    double y = area.midY() - lineHeight / 2;
    if (verticalAlignment_ == ControlContentVerticalAlignment::Top) {
        y = area.minY();
    } else if (verticalAlignment_ == ControlContentVerticalAlignment::Bottom) {
        y = area.maxY() - lineHeight;
    }

    cairo_save(cr);
    // Clipping to textRect keeps long text out of the border and out of the clear button's space.
    cairo_rectangle(cr, area.x(), area.y(), area.width(), area.height());
    cairo_clip(cr);
    if (!shown.empty()) {
        paint::setSource(cr, showPlaceholder ? kPlaceholderColor : textColor_, opacity);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, layout);
    }
    if (editing_) {
        // A steady caret: a blinking one would keep the screen redrawing while idle.
        double caretX = showPlaceholder ? x : x + width;
        if (showPlaceholder && alignment_ == TextAlignment::Center) {
            caretX = area.midX();
        } else if (showPlaceholder && alignment_ == TextAlignment::Right) {
            caretX = area.maxX() - 2;
        }
        // The caret is 2 points wide, so clamping to maxX - 2 keeps it inside the clip.
        caretX = std::clamp(caretX, area.minX(), area.maxX() - 2);
        cairo_rectangle(cr, caretX, y, 2, lineHeight);
        paint::setSource(cr, kCaretColor, opacity);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    // The layout from createLayout is released here once the text and caret are drawn.
    g_object_unref(layout);

    if (isClearButtonVisible()) {
        const Rect c = clearButtonRect();
        cairo_arc(cr, c.midX(), c.midY(), c.width() / 2, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0.7, 0.7, 0.7, opacity);
        cairo_fill(cr);
        // Each arm of the cross reaches 18% of the diameter from the centre in both directions.
        const double d = c.width() * 0.18;
        cairo_move_to(cr, c.midX() - d, c.midY() - d);
        cairo_line_to(cr, c.midX() + d, c.midY() + d);
        cairo_move_to(cr, c.midX() + d, c.midY() - d);
        cairo_line_to(cr, c.midX() - d, c.midY() + d);
        cairo_set_source_rgba(cr, 1, 1, 1, opacity);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

} // namespace pf

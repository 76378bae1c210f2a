#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"

#include <cstddef>
#include <string>

namespace pf {

class TextFieldDelegate;

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class TextAutocapitalizationType { None, Words, Sentences, AllCharacters };
enum class TextAutocorrectionType { Default, No, Yes };
enum class ControlContentVerticalAlignment { Center, Top, Bottom, Fill };

// One line of editable text. A tap starts editing (it becomes its window's first
// responder and takes the host's typing); the return key ends it. Text is
// added and removed at its end.
class TextField : public Control, public TextInput {
public:
    TextField();
    explicit TextField(const Rect& frame);
    ~TextField() override;

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode mode);
    TextAutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(TextAutocapitalizationType type) { autocapitalization_ = type; }
    // Kept for the toolkit's shape; there is no correction to switch.
    TextAutocorrectionType autocorrectionType() const { return autocorrection_; }
    void setAutocorrectionType(TextAutocorrectionType type) { autocorrection_ = type; }
    ControlContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
    void setContentVerticalAlignment(ControlContentVerticalAlignment alignment);
    // The most characters typing and pasting may bring the text to; 0: no bound.
    // Text set directly is not cut.
    size_t maximumLength() const { return maximumLength_; }
    void setMaximumLength(size_t characters) { maximumLength_ = characters; }
    TextFieldDelegate* delegate() const { return delegate_; }
    void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }

    bool isEditing() const { return editing_; }
    bool isFirstResponder() const { return editing_; }
    // False when it is in no window or editing is refused.
    bool becomeFirstResponder();
    bool resignFirstResponder() override;

    // Typing.
    bool hasText() const override { return !text_.empty(); }
    void insertText(const std::string& utf8) override;
    void deleteBackward() override;

    // The clear button's rectangle in bounds coordinates, while it shows.
    bool isClearButtonVisible() const;
    Rect clearButtonRect() const;
    Rect textRect() const;

    void draw(cairo_t* cr, const Rect& bounds, double opacity) override;
    bool drawIsRectilinear() const override { return false; }
    void willMoveToSuperview(View* newSuperview) override;

protected:
    void endTracking(Touch& touch) override;

private:
    void returnPressed();
    void clearText();
    std::string capitalized(const std::string& typed) const;
    void textChanged();

    std::string text_;
    std::string placeholder_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::Left;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    TextAutocapitalizationType autocapitalization_ = TextAutocapitalizationType::Sentences;
    TextAutocorrectionType autocorrection_ = TextAutocorrectionType::Default;
    ControlContentVerticalAlignment verticalAlignment_ = ControlContentVerticalAlignment::Center;
    TextFieldDelegate* delegate_ = nullptr;
    size_t maximumLength_ = 0;
    bool editing_ = false;
};

} // namespace pf

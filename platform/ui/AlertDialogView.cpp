/*
 * Builds and lays out the dialog view: a dimmed full-screen backdrop holding a fixed-width rounded
 * box with title and message labels, then one separator and one button per spec, in the order
 * given. A tap on a button reports that spec's answerIndex through onPress_, and whoever built the
 * view decides what it means. layoutSubviews sizes the labels to their wrapped text, places the
 * buttons in one row of two or in a column, and centres the box in the view's bounds.
 */
#include "platform/ui/AlertDialogView.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace pf {

namespace {

constexpr double kMargin = 16;
constexpr double kTopMargin = 20;
constexpr double kGap = 4;
constexpr double kSeparator = 1;
const Color kActionBlue{0.0, 0.478, 1.0};
const Color kDestructiveRed{1.0, 0.231, 0.188};
const Color kSeparatorGray = Color::colorWithWhite(0.8);

// A flat alert button that greys while pressed.
class AlertDialogButton : public Button {
public:
    void setHighlighted(bool highlighted) override {
        Button::setHighlighted(highlighted);
        setBackgroundColor(highlighted ? Color::colorWithWhite(0.85) : Color::clearColor());
    }
};

std::shared_ptr<Label> makeLabel(const std::string& text, const Font& font) {
    auto label = std::make_shared<Label>();
    label->setText(text);
    label->setFont(font);
    label->setNumberOfLines(0);
    label->setTextAlignment(TextAlignment::Center);
    label->setLineBreakMode(LineBreakMode::WordWrap);
    label->setTextColor(Color::blackColor());
    // Empty text hides the label, and layoutSubviews then gives it no space.
    label->setHidden(text.empty());
    return label;
}

} // namespace

AlertDialogView::AlertDialogView(const std::string& title, const std::string& message,
                                 std::vector<AlertButtonSpec> buttons,
                                 std::function<void(int)> onPress)
    : specs_(std::move(buttons)), onPress_(std::move(onPress)) {
    setBackgroundColor(Color::colorWithWhite(0, 0.4));
    box_ = std::make_shared<View>();
    box_->setBackgroundColor(Color::colorWithWhite(0.97));
    box_->setCornerRadius(13);
    box_->setClipsToBounds(true);
    addSubview(box_);

    titleLabel_ = makeLabel(title, Font::boldSystemFont(17));
    messageLabel_ = makeLabel(message, Font::systemFont(13));
    box_->addSubview(titleLabel_);
    box_->addSubview(messageLabel_);

    for (size_t i = 0; i < specs_.size(); ++i) {
        // separators_ and buttonViews_ each get one entry per spec, so layoutSubviews can index
        // them together.
        const AlertButtonSpec& item = specs_[i];
        auto separator = std::make_shared<View>();
        separator->setBackgroundColor(kSeparatorGray);
        separator->setUserInteractionEnabled(false);
        box_->addSubview(separator);
        separators_.push_back(separator);

        auto button = std::make_shared<AlertDialogButton>();
        button->setTitle(item.title, ControlStateNormal);
        const Color color =
            item.style == AlertActionStyle::Destructive ? kDestructiveRed : kActionBlue;
        button->setTitleColor(color, ControlStateNormal);
        button->titleLabel()->setFont(item.style == AlertActionStyle::Cancel
                                          ? Font::boldSystemFont(17)
                                          : Font::systemFont(17));
        const int answerIndex = item.answerIndex;
        button->addTarget(
            [this, answerIndex] {
                if (onPress_) {
                    onPress_(answerIndex);
                }
            },
            ControlEventTouchUpInside);
        box_->addSubview(button);
        buttonViews_.push_back(button);
    }
    setNeedsLayout();
}

void AlertDialogView::appear() {
    // Alpha is set to 0 outside any animation first, so the 0.2 second fade starts from invisible.
    // User interaction stays allowed while it runs.
    performWithoutAnimation([&] { box_->setAlpha(0); });
    animate(0.2, 0, AnimationOptionAllowUserInteraction, [&] { box_->setAlpha(1); });
}

Button* AlertDialogView::buttonWithTitle(const std::string& title) const {
    for (const auto& button : buttonViews_) {
        if (button->titleForState(ControlStateNormal) == title) {
            return button.get();
        }
    }
    return nullptr;
}

void AlertDialogView::layoutSubviews() {
    // 270 - 2 * 16 gives 238 points of text width.
    const double textWidth = kBoxWidth - 2 * kMargin;
    double y = kTopMargin;
    for (Label* label : {titleLabel_.get(), messageLabel_.get()}) {
        if (label->isHidden()) {
            continue;
        }
        // A height of 0 lets the label report the height its wrapped text needs. The height is
        // rounded up so frames stay on whole points.
        const Size size = label->sizeThatFits({textWidth, 0});
        label->setFrame({kMargin, y, textWidth, std::ceil(size.height)});
        y += std::ceil(size.height) + kGap;
    }
    // Takes back the last gap and adds the bottom margin. With only a title 22 high, y goes from
    // 20 to 46 and then to 62, where the buttons start.
    y += kTopMargin - kGap;

    // Exactly two buttons share one row; one, or three and more, are stacked. With no buttons the
    // box holds text only.
    const bool sideBySide = buttonViews_.size() == 2;
    for (size_t i = 0; i < buttonViews_.size(); ++i) {
        Rect frame;
        Rect line;
        if (sideBySide) {
            const double half = kBoxWidth / 2;
            frame = {half * static_cast<double>(i), y, half, kButtonHeight};
            // In a row, the first button's separator is the full-width line at the top and the
            // second's is the vertical line between the halves, at x 135.
            line = i == 0 ? Rect{0, y, kBoxWidth, kSeparator}
                          : Rect{half, y, kSeparator, kButtonHeight};
        } else {
            const double top = y + kButtonHeight * static_cast<double>(i);
            frame = {0, top, kBoxWidth, kButtonHeight};
            // When stacked, each button has a full-width line at its top.
            line = {0, top, kBoxWidth, kSeparator};
        }
        buttonViews_[i]->setFrame(frame);
        separators_[i]->setFrame(line);
    }
    const double rows = sideBySide ? 1 : static_cast<double>(buttonViews_.size());
    // With y at 62 and three stacked buttons, the height is 62 + 3 * 44 = 194.
    const double height = y + rows * kButtonHeight;

    const Rect area = bounds();
    // Rounded so that the box sits on whole points when the centre of the bounds is fractional.
    box_->setFrame({std::round(area.midX() - kBoxWidth / 2), std::round(area.midY() - height / 2),
                    kBoxWidth, height});
}

} // namespace pf

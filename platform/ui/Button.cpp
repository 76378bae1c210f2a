/*
 * Button keeps one StateMap per property, keyed by exact control-state masks, and lookup resolves
 * a state by exact match, then selected, then normal. Every setter and state change ends in
 * refresh, which pushes the resolved values into whichever parts exist and picks a darken or
 * lighten adjustment for images. It then marks layout as needed. layoutSubviews fills the
 * background and centres image and title side by side; sizeThatFits measures the same parts
 * without placing them.
 */
#include "platform/ui/Button.h"

#include <algorithm>

namespace pf {

Button::Button() = default;

Button::Button(const Rect& frame) : Control(frame) {}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
    auto button = std::make_shared<Button>();
    button->type_ = type;
    return button;
}

// Consider state Selected|Highlighted with only Selected and Normal set: the exact match misses
// and Selected is returned. A plain Highlighted without its own entry goes straight to Normal, and
// nullptr comes back only when Normal is unset too.
template <typename T> const T* Button::lookup(const StateMap<T>& map, unsigned state) {
    if (const T* found = map.find(state)) {
        return found;
    }
    // Selected and highlighted together fall back to selected, then to normal.
    if ((state & ControlStateSelected) != 0) {
        if (const T* found = map.find(ControlStateSelected)) {
            return found;
        }
    }
    return map.find(ControlStateNormal);
}

// Calling imageView() creates the view on first use, so a newly set image has somewhere to show.
void Button::setImage(const std::shared_ptr<Image>& image, unsigned state) {
    images_.set(state, image);
    imageView();
    refresh();
}

void Button::setBackgroundImage(const std::shared_ptr<Image>& image, unsigned state) {
    backgroundImages_.set(state, image);
    backgroundImageView();
    refresh();
}

void Button::setTitle(std::string title, unsigned state) {
    titles_.set(state, std::move(title));
    titleLabel();
    refresh();
}

// Creates no part: the colour only takes effect once a title label exists.
void Button::setTitleColor(const Color& color, unsigned state) {
    titleColors_.set(state, color);
    refresh();
}

void Button::setTitleShadowColor(const Color& color, unsigned state) {
    titleShadowColors_.set(state, color);
    refresh();
}

std::shared_ptr<Image> Button::imageForState(unsigned state) const {
    const auto* p = lookup(images_, state);
    return p ? *p : nullptr;
}

std::shared_ptr<Image> Button::backgroundImageForState(unsigned state) const {
    const auto* p = lookup(backgroundImages_, state);
    return p ? *p : nullptr;
}

std::string Button::titleForState(unsigned state) const {
    const auto* p = lookup(titles_, state);
    return p ? *p : std::string();
}

Color Button::titleColorForState(unsigned state) const {
    const auto* p = lookup(titleColors_, state);
    if (p) {
        return *p;
    }
    // With no colour set for the state or its fallbacks, a System button's title is a blue and a
    // Custom one's is white.
    return type_ == ButtonType::System ? Color(0, 122.0 / 255, 1, 1) : Color::whiteColor();
}

void Button::setAdjustsImageWhenHighlighted(bool adjusts) {
    adjustsWhenHighlighted_ = adjusts;
    refresh();
}

void Button::setAdjustsImageWhenDisabled(bool adjusts) {
    adjustsWhenDisabled_ = adjusts;
    refresh();
}

Label* Button::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<Label>();
        titleLabel_->setFont(Font::systemFont(15));
        titleLabel_->setTextAlignment(TextAlignment::Center);
        // Counting the parts already present keeps the order background, image, title at the back
        // of the subviews, whichever part is made first.
        const size_t index = (backgroundView_ ? 1 : 0) + (imageView_ ? 1 : 0);
        insertSubviewAtIndex(titleLabel_, index);
        // A newly made part picks up the values already stored for the current state.
        refresh();
    }
    return titleLabel_.get();
}

ImageView* Button::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        imageView_->setContentMode(ContentMode::ScaleAspectFit);
        // Goes just above the background, if there is one, and so below any title label.
        insertSubviewAtIndex(imageView_, backgroundView_ ? 1 : 0);
        refresh();
    }
    return imageView_.get();
}

ImageView* Button::backgroundImageView() {
    if (!backgroundView_) {
        backgroundView_ = std::make_shared<ImageView>();
        insertSubviewAtIndex(backgroundView_, 0);
        refresh();
    }
    return backgroundView_.get();
}

// Each state override calls refresh after the base class, so the parts match the new state.
void Button::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    refresh();
}

void Button::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    refresh();
}

void Button::setSelected(bool selected) {
    Control::setSelected(selected);
    refresh();
}

void Button::refresh() {
    const unsigned s = state();
    // A highlighted button darkens only when the map has no entry for the exact state nor for
    // plain Highlighted. Darkening is checked first, so a button both highlighted and disabled
    // darkens.
    auto adjustmentFor = [&](const auto& map) {
        if (isHighlighted() && adjustsWhenHighlighted_ && !map.contains(s) &&
            !map.contains(ControlStateHighlighted)) {
            return ImageView::Adjustment::Darken;
        }
        if (!isEnabled() && adjustsWhenDisabled_ && !map.contains(ControlStateDisabled)) {
            return ImageView::Adjustment::Lighten;
        }
        return ImageView::Adjustment::None;
    };
    // Shown without copying the image pointer when it stays the same.
    auto show = [](ImageView& view, const std::shared_ptr<Image>* image) {
        if (image) {
            view.setImage(*image);
        } else {
            view.setImage(nullptr);
        }
    };
    if (backgroundView_) {
        show(*backgroundView_, lookup(backgroundImages_, s));
        backgroundView_->setAdjustment(adjustmentFor(backgroundImages_));
    }
    if (imageView_) {
        show(*imageView_, lookup(images_, s));
        imageView_->setAdjustment(adjustmentFor(images_));
    }
    if (titleLabel_) {
        titleLabel_->setText(titleForState(s));
        titleLabel_->setTextColor(titleColorForState(s));
        // With no shadow colour resolved, the label keeps whatever shadow it had.
        if (const Color* shadow = lookup(titleShadowColors_, s)) {
            titleLabel_->setShadowColor(*shadow);
        }
    }
    // The title text or image may have changed size, so the parts need placing again.
    setNeedsLayout();
}

void Button::layoutSubviews() {
    const Rect b = bounds();
    if (backgroundView_) {
        backgroundView_->setFrame(b);
    }
    Size imageSize;
    if (imageView_ && imageView_->image()) {
        imageSize = imageView_->image()->size();
        // Larger images shrink to fit, keeping their shape.
        const double f = std::min({1.0, imageSize.width > 0 ? b.width() / imageSize.width : 1.0,
                                   imageSize.height > 0 ? b.height() / imageSize.height : 1.0});
        imageSize = {imageSize.width * f, imageSize.height * f};
    }
    Size titleSize;
    if (titleLabel_ && !titleLabel_->text().empty()) {
        titleSize = titleLabel_->sizeThatFits(b.size);
        // The title gets at most the width the image leaves free, and never less than zero.
        titleSize.width = std::min(titleSize.width, std::max(0.0, b.width() - imageSize.width));
    }
    const double total = imageSize.width + titleSize.width;
    // Image and title together are centred horizontally, the image on the left; each is centred
    // vertically on its own.
    double x = b.midX() - total / 2;
    if (imageView_) {
        imageView_->setFrame(
            {x, b.midY() - imageSize.height / 2, imageSize.width, imageSize.height});
        x += imageSize.width;
    }
    if (titleLabel_) {
        titleLabel_->setFrame(
            {x, b.midY() - titleSize.height / 2, titleSize.width, titleSize.height});
    }
}

// Ignores the proposed size. The width is image plus title, the height is the taller of the two,
// and each is raised to the background image's size when that is larger.
Size Button::sizeThatFits(Size) const {
    Size s;
    if (const auto bg = backgroundImageForState(state())) {
        s = bg->size();
    }
    double w = 0, h = 0;
    if (const auto img = imageForState(state())) {
        w += img->size().width;
        h = std::max(h, img->size().height);
    }
    if (titleLabel_) {
        const Size t = titleLabel_->font().sizeOfString(titleForState(state()));
        w += t.width;
        h = std::max(h, t.height);
    }
    return {std::max(s.width, w), std::max(s.height, h)};
}

} // namespace pf

#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pf {

enum class ButtonType { Custom, System };

// A push button with per-state image, background image, title and title colour. The
// background image fills the bounds; image and title are centred side by side. A state
// without its own value falls back to the normal state's; a highlighted (or disabled)
// button without a highlighted (disabled) image darkens (lightens) the normal one while
// adjustsImageWhenHighlighted (adjustsImageWhenDisabled) is on.
class Button : public Control {
public:
    Button();
    explicit Button(const Rect& frame);
    static std::shared_ptr<Button> buttonWithType(ButtonType type);

    void setImage(const std::shared_ptr<Image>& image, unsigned state);
    void setBackgroundImage(const std::shared_ptr<Image>& image, unsigned state);
    void setTitle(std::string title, unsigned state);
    void setTitleColor(const Color& color, unsigned state);
    void setTitleShadowColor(const Color& color, unsigned state);

    std::shared_ptr<Image> imageForState(unsigned state) const;
    std::shared_ptr<Image> backgroundImageForState(unsigned state) const;
    std::string titleForState(unsigned state) const;
    Color titleColorForState(unsigned state) const;
    std::shared_ptr<Image> currentImage() const { return imageForState(state()); }
    std::shared_ptr<Image> currentBackgroundImage() const {
        return backgroundImageForState(state());
    }
    std::string currentTitle() const { return titleForState(state()); }

    bool adjustsImageWhenHighlighted() const { return adjustsWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool adjusts);
    bool adjustsImageWhenDisabled() const { return adjustsWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool adjusts);

    // The parts, made on first use and kept at the back of the subviews.
    Label* titleLabel();
    ImageView* imageView();
    ImageView* backgroundImageView();

    void setEnabled(bool enabled) override;
    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected) override;
    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;

private:
    // A value per state; a button sets only a few states, so a short list beats a tree.
    template <typename T> class StateMap {
    public:
        const T* find(unsigned state) const {
            for (const auto& [key, value] : entries_) {
                if (key == state) {
                    return &value;
                }
            }
            return nullptr;
        }
        bool contains(unsigned state) const { return find(state) != nullptr; }
        template <typename V> void set(unsigned state, V&& value) {
            for (auto& [key, old] : entries_) {
                if (key == state) {
                    old = std::forward<V>(value);
                    return;
                }
            }
            entries_.emplace_back(state, std::forward<V>(value));
        }

    private:
        std::vector<std::pair<unsigned, T>> entries_;
    };
    template <typename T> static const T* lookup(const StateMap<T>& map, unsigned state);
    void refresh();

    ButtonType type_ = ButtonType::Custom;
    StateMap<std::shared_ptr<Image>> images_;
    StateMap<std::shared_ptr<Image>> backgroundImages_;
    StateMap<std::string> titles_;
    StateMap<Color> titleColors_;
    StateMap<Color> titleShadowColors_;
    bool adjustsWhenHighlighted_ = true;
    bool adjustsWhenDisabled_ = true;
    std::shared_ptr<ImageView> backgroundView_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<Label> titleLabel_;
};

} // namespace pf

#pragma once

#include "platform/ui/AlertPresenter.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pf {

class Button;
class Label;

// The alert as it shows: the whole screen dimmed, and in its middle a rounded
// box with the title, the message and the buttons (side by side when there are
// two, stacked otherwise). It takes every touch, so nothing behind it is reached.
class AlertDialogView : public View {
public:
    static constexpr double kBoxWidth = 270;
    static constexpr double kButtonHeight = 44;

    AlertDialogView(const std::string& title, const std::string& message,
                    std::vector<AlertButtonSpec> buttons, std::function<void(int)> onPress);

    // Fades the box in.
    void appear();
    View* box() const { return box_.get(); }
    Button* buttonWithTitle(const std::string& title) const;
    const std::vector<std::shared_ptr<Button>>& buttons() const { return buttonViews_; }

    void layoutSubviews() override;
    void touchesBegan(Touch&) override {}
    void touchesMoved(Touch&) override {}
    void touchesEnded(Touch&) override {}
    void touchesCancelled(Touch&) override {}

private:
    std::shared_ptr<View> box_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
    std::vector<std::shared_ptr<Button>> buttonViews_;
    std::vector<std::shared_ptr<View>> separators_;
    std::vector<AlertButtonSpec> specs_;
    std::function<void(int)> onPress_;
};

} // namespace pf

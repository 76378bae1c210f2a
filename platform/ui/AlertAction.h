/*
 * Holds one alert button's title, style, enabled flag and handler. create() builds it in a
 * shared_ptr so that a controller can keep it in its action list and the presenter's answer
 * callback can reach it later through perform().
 */
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace pf {

enum class AlertActionStyle { Default, Cancel, Destructive };

// One button of an alert controller and what it does.
class AlertAction {
public:
    using Handler = std::function<void(AlertAction&)>;

    static std::shared_ptr<AlertAction> create(std::string title, AlertActionStyle style,
                                               Handler handler = {}) {
        return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
    }
    AlertAction(std::string title, AlertActionStyle style, Handler handler)
        : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

    const std::string& title() const { return title_; }
    AlertActionStyle style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // Called by the presenter once the alert is gone.
    void perform() {
        // An action made without a handler does nothing when performed. A handler receives the
        // action itself.
        if (handler_) {
            handler_(*this);
        }
    }

private:
    std::string title_;
    AlertActionStyle style_;
    Handler handler_;
    bool enabled_ = true;
};

} // namespace pf

#pragma once

#include "platform/ui/AlertAction.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace pf {

enum class AlertControllerStyle { ActionSheet, Alert };

// An alert with actions, shown by presenting it from a controller. A pressed
// action dismisses the alert, then its handler runs on a later pass of the main
// run loop.
class AlertController : public ViewController {
public:
    static std::shared_ptr<AlertController> create(std::string title, std::string message,
                                                   AlertControllerStyle style);
    // Whether the platform has alert controllers (it does); tests switch it off to take
    // the legacy alert view's path in code that asks.
    static bool isAvailable();
    static void setAvailableForTesting(bool available);
    AlertController(std::string title, std::string message, AlertControllerStyle style);
    ~AlertController() override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& message() const { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }
    AlertControllerStyle preferredStyle() const { return style_; }

    // Actions show in the order they were added (a cancel action aside).
    void addAction(std::shared_ptr<AlertAction> action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }

protected:
    bool presentThroughOwnPresenter(bool animated) override;
    void dismissThroughOwnPresenter() override;

private:
    std::string title_;
    std::string message_;
    AlertControllerStyle style_;
    std::vector<std::shared_ptr<AlertAction>> actions_;
};

} // namespace pf

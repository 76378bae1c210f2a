#pragma once

namespace pf {

class AlertView;

// Hears which button of a legacy alert view was pressed (cancel first, index 0, when it has one).
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView& alertView, int buttonIndex) = 0;
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, int /*buttonIndex*/) {}
};

} // namespace pf

#pragma once

#include <string>

class Promoleaf;

// What the promotion page tells its owner. Only PromoleafClosed must be
// answered; the others do nothing unless overridden.
class PromoleafDelegate {
public:
    virtual ~PromoleafDelegate() = default;
    // The page has finished closing; the owner takes it off the screen.
    virtual void PromoleafClosed(Promoleaf& page) = 0;
    // A "dialog" link with the text after its "dialog://".
    virtual void PromoleafAction(const std::string& /*action*/) {}
    virtual void PromoleafResponseReceived(Promoleaf& /*page*/) {}
};

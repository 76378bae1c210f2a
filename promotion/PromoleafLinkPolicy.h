#pragma once

#include <optional>
#include <string>

// What the promotion page does with an address its web view is about to load.
// Pages come from a server we do not control, so only web and mail addresses
// ever leave the game, and only for a link the person clicked in the page
// itself; every other navigation to a foreign scheme is cancelled.
struct PromoleafNavigation {
    std::string url;
    bool mainFrame = true;
    bool linkClicked = false; // the person clicked a link (not a redirect or the first load)
};

struct PromoleafLinkDecision {
    bool load = false;                  // let the web view load it
    bool close = false;                 // start closing the page
    std::optional<std::string> openURL; // hand to the platform's opener
    std::optional<std::string> action;  // tell the delegate (a "dialog" link)

    bool operator==(const PromoleafLinkDecision&) const = default;
};

class PromoleafLinkPolicy {
public:
    PromoleafLinkPolicy() = delete;

    static PromoleafLinkDecision decide(const PromoleafNavigation& navigation);
    // The schemes that may be opened outside the game.
    static bool isOpenableOutside(const std::string& url);
};

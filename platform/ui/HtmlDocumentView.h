#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace pf {

class HtmlContainer;
class HtmlLayout;

// The laid-out page inside a web view's scroll view. It draws the part in sight into a
// surface of its own and paints that surface until the page or the part in sight changes,
// so frames of an animation over a still page cost a copy. Taps on links give the link's
// address.
class HtmlDocumentView : public View {
public:
    // Largest surface kept for the part in sight (in pixels); a bigger part draws directly.
    static constexpr double kMaxCachedPixels = 2048.0 * 2048.0;

    HtmlDocumentView();
    ~HtmlDocumentView() override;

    // Shows a finished layout; gives back the one shown before, for the caller to free
    // off the main thread.
    std::shared_ptr<HtmlLayout> setLayout(std::shared_ptr<HtmlLayout> layout, int visibleHeight);
    bool hasDocument() const { return layout_ != nullptr; }
    const std::shared_ptr<HtmlLayout>& layout() const { return layout_; }
    HtmlContainer* container() const;
    int documentHeight() const;
    int laidOutWidth() const;
    // How many times the page was drawn (not just painted from the kept surface).
    int renderCount() const { return renderCount_; }

    // Called with the resolved address of a link the person tapped.
    void setLinkHandler(std::function<void(const std::string&)> handler) {
        linkHandler_ = std::move(handler);
    }

    void draw(cairo_t* cr, const Rect& bounds, double opacity) override;
    void touchesEnded(Touch& touch) override;

private:
    struct Rendered;
    void render(cairo_t* cr, int x, int y, int width, int height) const;

    std::shared_ptr<HtmlLayout> layout_;
    std::unique_ptr<Rendered> rendered_;
    int renderCount_ = 0;
    std::function<void(const std::string&)> linkHandler_;
};

} // namespace pf

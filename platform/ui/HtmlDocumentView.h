#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace litehtml {
class document;
}

namespace pf {

class HtmlContainer;

// The laid-out page inside a web view's scroll view: draws the document and turns
// taps on links into the link's address.
class HtmlDocumentView : public View {
public:
    HtmlDocumentView();
    ~HtmlDocumentView() override;

    // Parses html (repaired to UTF-8 first) and lays it out at width.
    void setDocument(const std::string& html, const std::string& baseURL, int width,
                     int visibleHeight);
    void clear();
    bool hasDocument() const { return document_ != nullptr; }
    HtmlContainer* container() const { return container_.get(); }
    // Lays out again at width (after images arrived, or a new width); gives the height.
    int layOut(int width, int visibleHeight);
    int documentHeight() const;
    int laidOutWidth() const { return width_; }

    // Called with the resolved address of a link the person tapped.
    void setLinkHandler(std::function<void(const std::string&)> handler) {
        linkHandler_ = std::move(handler);
    }

    void draw(cairo_t* cr, const Rect& bounds, double opacity) override;
    void touchesBegan(Touch& touch) override;
    void touchesEnded(Touch& touch) override;
    void touchesCancelled(Touch& touch) override;

private:
    std::unique_ptr<HtmlContainer> container_;
    std::shared_ptr<litehtml::document> document_;
    int width_ = 0;
    std::function<void(const std::string&)> linkHandler_;
};

} // namespace pf

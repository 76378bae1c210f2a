#pragma once

#include "platform/ui/View.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pf {

class HtmlLayout;

// The laid-out page inside a web view's scroll view. The page is drawn on the drawing thread
// (HtmlDrawWorker) into a picture of the part in sight and a screen more above and below;
// frames only copy that picture, and show the last one while a newer drawing is under way,
// so a page dear to draw never holds up a frame. Taps on links give the link's address.
//
// After it is handed over, a layout's document is touched on the drawing thread alone, but
// for a tap's lookup of the link under it, which the main thread makes only while no drawing
// of the page is asked for (otherwise the drawing thread makes it after the drawing).
class HtmlDocumentView : public View {
public:
    // Largest picture drawn of a page (in pixels); a larger part in sight is drawn coarser.
    static constexpr double kMaxDrawnPixels = 2048.0 * 2048.0;

    HtmlDocumentView();
    ~HtmlDocumentView() override;

    // Shows a finished layout; gives back the one shown before, for the caller to free
    // off the main thread.
    std::shared_ptr<HtmlLayout> setLayout(std::shared_ptr<HtmlLayout> layout, int visibleHeight);
    bool hasDocument() const { return layout_ != nullptr; }
    const std::shared_ptr<HtmlLayout>& layout() const { return layout_; }
    int documentHeight() const;
    int laidOutWidth() const;
    // How many drawings of the page were finished and shown.
    int renderCount() const { return renderCount_; }
    // True while the picture shown is of the current layout at the current scale and holds
    // all of the part in sight that was last drawn.
    bool showsCurrentDrawing() const { return showsCurrent_; }

    // Starts the drawing thread if need be; false when it cannot be started, and the page
    // cannot be shown.
    static bool drawingThreadRuns();
    // Called when a drawing of the page could not be asked for: the drawing thread does not
    // run. The picture shown stays; a later frame asks again.
    void setDrawingFailedHandler(std::function<void()> handler) {
        drawingFailedHandler_ = std::move(handler);
    }

    // Called with the resolved address of a link the person tapped.
    void setLinkHandler(std::function<void(const std::string&)> handler) {
        linkHandler_ = std::move(handler);
    }

    void draw(cairo_t* cr, const Rect& bounds, double opacity) override;
    void touchesEnded(Touch& touch) override;

private:
    struct Shown;
    struct Drawing;
    struct Channel;
    // A part of the page at a scale, of one layout.
    struct Area {
        uint64_t layout = 0;
        int x = 0, y = 0, width = 0, height = 0;
        double scale = 1;
        bool holds(const Area& other) const;
    };
    struct InFlight {
        Area area;
        std::shared_ptr<std::atomic<bool>> abandoned;
    };

    Area partInSight(cairo_t* cr) const;
    Area areaToDraw(const Area& sight) const;
    void ask(const Area& sight);
    void submitWanted();
    void drawingArrived(std::unique_ptr<Drawing> drawing);
    // The page is being drawn: the drawing thread looks for the link after the drawing, in the
    // order tapped. False when no drawing thread runs.
    bool lookUpAfterTheDrawing(int x, int y);
    void deliverLink(const std::string& link);

    std::shared_ptr<HtmlLayout> layout_;
    std::shared_ptr<Shown> shown_;
    uint64_t layoutNumber_ = 0;
    std::shared_ptr<Channel> channel_;
    std::unique_ptr<Drawing> drawing_;
    std::optional<InFlight> inFlight_;
    std::optional<Area> wanted_;
    int lookupsPending_ = 0; // taps whose link the drawing thread looks for
    bool showsCurrent_ = false;
    int renderCount_ = 0;
    std::function<void(const std::string&)> linkHandler_;
    std::function<void()> drawingFailedHandler_;
};

} // namespace pf

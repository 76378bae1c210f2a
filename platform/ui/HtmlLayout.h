#pragma once

#include "platform/ui/Image.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace litehtml {
class document;
}

namespace pf {

class HtmlContainer;

// A page parsed and laid out at one width, with the container it measures and draws through.
// It is built on the layout worker and then handed whole to the main thread: the layout
// engine's objects are never touched by two threads, and nothing changes them after build
// but drawing.
//
// A layout that passes its budget (the page closed, or its time ran out) stops measuring
// text, gives up its document at once and reports itself abandoned.
class HtmlLayout {
public:
    using Images = std::map<std::string, std::shared_ptr<Image>>;
    // Asked between the steps of the build and at each text measured: true stops the build.
    using Budget = std::function<bool()>;

    // html has been bounded already (boundedHtml).
    HtmlLayout(const std::string& html, const std::string& baseURL, int width, int visibleHeight,
               const Images& images, Budget spent = nullptr);
    ~HtmlLayout(); // the document goes before its container
    HtmlLayout(const HtmlLayout&) = delete;
    HtmlLayout& operator=(const HtmlLayout&) = delete;

    litehtml::document& document() const { return *document_; } // not when abandoned
    HtmlContainer& container() const { return *container_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& title() const { return title_; }
    bool abandoned() const { return !document_; }

    // Layouts built so far on a thread other than the layout worker's (the main thread
    // should never build one).
    static int buildsOffTheWorker();

    // Layouts alive now (tests: a closed page leaves none behind).
    static int liveCount();

    // The resolved address of the link under a point of the page, "" for none.
    std::string linkAt(int x, int y) const;

private:
    bool build(const std::string& html, const Budget& spent);

    std::unique_ptr<HtmlContainer> container_;
    std::shared_ptr<litehtml::document> document_;
    int width_ = 0;
    int height_ = 0;
    std::string title_;
};

} // namespace pf

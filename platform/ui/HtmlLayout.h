#pragma once

#include "platform/ui/Image.h"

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
class HtmlLayout {
public:
    using Images = std::map<std::string, std::shared_ptr<Image>>;

    // html has been bounded already (boundedHtml).
    HtmlLayout(const std::string& html, const std::string& baseURL, int width,
               int visibleHeight, const Images& images);
    ~HtmlLayout(); // the document goes before its container
    HtmlLayout(const HtmlLayout&) = delete;
    HtmlLayout& operator=(const HtmlLayout&) = delete;

    litehtml::document& document() const { return *document_; }
    HtmlContainer& container() const { return *container_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& title() const { return title_; }

    // Layouts built so far on a thread other than the layout worker's (the main thread
    // should never build one).
    static int buildsOffTheWorker();

    // The resolved address of the link under a point of the page, "" for none.
    std::string linkAt(int x, int y) const;

private:
    std::unique_ptr<HtmlContainer> container_;
    std::shared_ptr<litehtml::document> document_;
    int width_ = 0;
    int height_ = 0;
    std::string title_;
};

} // namespace pf

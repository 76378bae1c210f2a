#include "platform/ui/HtmlLayout.h"

#include "platform/ui/HtmlContainer.h"
#include "platform/ui/HtmlLayoutWorker.h"
#include "platform/ui/HtmlLimiter.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

namespace pf {

namespace {

std::atomic<int> offWorkerBuilds{0};

// How deep elements laid out as tables, and as inline boxes, nest in the page.
struct Nesting {
    int tables = 0;
    int inlines = 0;
};
Nesting nestingOf(const litehtml::element::ptr& root) {
    Nesting deepest;
    std::vector<std::pair<litehtml::element::ptr, Nesting>> pending{{root, {}}};
    while (!pending.empty()) {
        auto [el, nesting] = std::move(pending.back());
        pending.pop_back();
        const litehtml::style_display display = el->get_display();
        if (display == litehtml::display_table || display == litehtml::display_inline_table) {
            ++nesting.tables;
        }
        if (display == litehtml::display_inline && el->get_children_count() > 0) {
            ++nesting.inlines;
        }
        deepest.tables = std::max(deepest.tables, nesting.tables);
        deepest.inlines = std::max(deepest.inlines, nesting.inlines);
        for (size_t k = 0; k < el->get_children_count(); ++k) {
            pending.emplace_back(el->get_child(int(k)), nesting);
        }
    }
    return deepest;
}

// For a page whose style sheets nest tables or inline boxes deeper than a layout can afford:
// every element a block.
litehtml::css& untabledStyles() {
    static litehtml::css* styles = [] {
        auto* made = new litehtml::css; // lives for the process, like the master sheet
        made->parse_stylesheet(
            "* { display: block !important; float: none !important; }\n"
            "head, script, style, title, meta, link, base { display: none !important; }\n"
            "img { display: inline-block !important; }",
            nullptr, nullptr, nullptr);
        made->sort_selectors();
        return made;
    }();
    return *styles;
}

} // namespace

HtmlLayout::HtmlLayout(const std::string& html, const std::string& baseURL, int width,
                       int visibleHeight, const Images& images)
    : container_(std::make_unique<HtmlContainer>(baseURL, std::max(1, width), visibleHeight)),
      width_(std::max(1, width)) {
    if (!HtmlLayoutWorker::isWorkerThread()) {
        ++offWorkerBuilds;
    }
    for (const auto& [url, image] : images) {
        container_->setImage(url, image);
    }
    document_ = litehtml::document::createFromUTF8(html.c_str(), container_.get(),
                                                   &HtmlContainer::context());
    const HtmlLimits limits;
    const Nesting nesting = document_->root() ? nestingOf(document_->root()) : Nesting{};
    if (nesting.tables > limits.maxTableDepth || nesting.inlines > limits.maxInlineDepth + 4) {
        document_ = litehtml::document::createFromUTF8(
            html.c_str(), container_.get(), &HtmlContainer::context(), &untabledStyles());
    }
    document_->render(width_);
    height_ = std::max(0, document_->height());
    title_ = container_->caption();
}

int HtmlLayout::buildsOffTheWorker() {
    return offWorkerBuilds.load();
}

HtmlLayout::~HtmlLayout() {
    document_.reset();
}

std::string HtmlLayout::linkAt(int x, int y) const {
    const litehtml::element::ptr root = document_->root();
    if (!root) {
        return "";
    }
    for (litehtml::element::ptr el = root->get_element_by_point(x, y, x, y); el;
         el = el->parent()) {
        const char* tag = el->get_tagName();
        if (tag && std::strcmp(tag, "a") == 0) {
            const char* href = el->get_attr("href");
            if (href && *href) {
                return container_->resolve(href);
            }
        }
    }
    return "";
}

} // namespace pf

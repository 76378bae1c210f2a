#include "platform/ui/HtmlLayout.h"

#include "platform/ui/HtmlContainer.h"

#include "platform/ui/HtmlLimiter.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace pf {

namespace {

// The deepest nesting of elements laid out as tables, by tag or by style.
int tableDepth(const litehtml::element::ptr& root) {
    int deepest = 0;
    std::vector<std::pair<litehtml::element::ptr, int>> pending{{root, 0}};
    while (!pending.empty()) {
        auto [el, depth] = std::move(pending.back());
        pending.pop_back();
        const litehtml::style_display display = el->get_display();
        if (display == litehtml::display_table || display == litehtml::display_inline_table) {
            ++depth;
        }
        deepest = std::max(deepest, depth);
        for (size_t k = 0; k < el->get_children_count(); ++k) {
            pending.emplace_back(el->get_child(int(k)), depth);
        }
    }
    return deepest;
}

// For a page whose style sheets nest tables deeper than a layout can afford: no tables.
litehtml::css& untabledStyles() {
    static litehtml::css* styles = [] {
        auto* made = new litehtml::css; // lives for the process, like the master sheet
        made->parse_stylesheet(
            "* { display: block !important; float: none !important; }\n"
            "head, script, style, title, meta, link, base { display: none !important; }\n"
            "span, a, b, i, em, strong, img, font, small, big, u, s, code { display: inline "
            "!important; }",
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
    for (const auto& [url, image] : images) {
        container_->setImage(url, image);
    }
    document_ = litehtml::document::createFromUTF8(html.c_str(), container_.get(),
                                                   &HtmlContainer::context());
    if (document_->root() && tableDepth(document_->root()) > HtmlLimits{}.maxTableDepth) {
        document_ = litehtml::document::createFromUTF8(
            html.c_str(), container_.get(), &HtmlContainer::context(), &untabledStyles());
    }
    document_->render(width_);
    height_ = std::max(0, document_->height());
    title_ = container_->caption();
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

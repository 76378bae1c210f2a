#include "platform/ui/HtmlLayout.h"

#include "platform/ui/HtmlContainer.h"

#include <algorithm>
#include <cstring>

namespace pf {

HtmlLayout::HtmlLayout(const std::string& html, const std::string& baseURL, int width,
                       int visibleHeight, const Images& images)
    : container_(std::make_unique<HtmlContainer>(baseURL, std::max(1, width), visibleHeight)),
      width_(std::max(1, width)) {
    for (const auto& [url, image] : images) {
        container_->setImage(url, image);
    }
    document_ = litehtml::document::createFromUTF8(html.c_str(), container_.get(),
                                                   &HtmlContainer::context());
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

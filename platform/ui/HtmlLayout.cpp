/*
 * Builds a laid-out page and answers which link lies under a point. The constructor hands the
 * decoded images to the container, then build parses the HTML, measures how deep the element tree
 * nests, parses it again with a flattening sheet when that is too deep, and renders at the fixed
 * width. The budget is checked after each step and also given to the container, and a stopped
 * build drops its document and leaves the height at zero. Two process-wide counters follow live
 * layouts and layouts built off the layout worker.
 */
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
std::atomic<int> liveLayouts{0};

// How deep elements laid out as tables, as inline boxes, and as boxes that lay out what they
// hold on their own (floats, inline blocks, tables, positioned or clipped boxes), nest.
struct Nesting {
    int tables = 0;
    int inlines = 0;
    int contexts = 0;
};

bool startsContext(const litehtml::element::ptr& el) {
    const litehtml::style_display display = el->get_display();
    return el->get_float() != litehtml::float_none || display == litehtml::display_inline_block ||
           display == litehtml::display_table || display == litehtml::display_inline_table ||
           display == litehtml::display_table_cell ||
           el->get_element_position() == litehtml::element_position_absolute ||
           el->get_element_position() == litehtml::element_position_fixed ||
           el->get_overflow() != litehtml::overflow_visible;
}
// Walks with its own stack rather than by recursion, so measuring a deeply nested page cannot
// overrun the thread's stack. Each child gets a copy of its parent's counts, so counts are per
// path from the root, and deepest keeps the largest seen. Example: a table whose cell holds
// another table gives outer table tables 1 and contexts 1, cell contexts 2, inner table tables 2
// and contexts 3.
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
        // An empty inline element is not counted.
        if (display == litehtml::display_inline && el->get_children_count() > 0) {
            ++nesting.inlines;
        }
        if (startsContext(el)) {
            ++nesting.contexts;
        }
        deepest.tables = std::max(deepest.tables, nesting.tables);
        deepest.inlines = std::max(deepest.inlines, nesting.inlines);
        deepest.contexts = std::max(deepest.contexts, nesting.contexts);
        for (size_t k = 0; k < el->get_children_count(); ++k) {
            pending.emplace_back(el->get_child(int(k)), nesting);
        }
    }
    return deepest;
}

// For a page whose style sheets nest tables, inline boxes or formatting contexts deeper than
// a layout can afford: every element a block in the flow.
litehtml::css& untabledStyles() {
    static litehtml::css* styles = [] {
        auto* made = new litehtml::css; // lives for the process, like the master sheet
        made->parse_stylesheet(
            "* { display: block !important; float: none !important;"
            " position: static !important; overflow: visible !important; }\n"
            "head, script, style, title, meta, link, base { display: none !important; }\n"
            "img { display: inline-block !important; }",
            nullptr, nullptr, nullptr);
        made->sort_selectors();
        return made;
    }();
    return *styles;
}

} // namespace

// Width is raised to at least 1 for both the container and width_. The images are set before the
// build so the layout measures them.
HtmlLayout::HtmlLayout(const std::string& html, const std::string& baseURL, int width,
                       int visibleHeight, const Images& images, Budget spent)
    : container_(std::make_unique<HtmlContainer>(baseURL, std::max(1, width), visibleHeight)),
      width_(std::max(1, width)) {
    // Counted before the build, so the destructor's decrement balances a failed build too.
    ++liveLayouts;
    if (!HtmlLayoutWorker::isWorkerThread()) {
        ++offWorkerBuilds;
    }
    for (const auto& [url, image] : images) {
        container_->setImage(url, image);
    }
    if (!build(html, spent)) {
        document_.reset(); // what it took goes now, not when the page is let go
        height_ = 0;
    }
}

bool HtmlLayout::build(const std::string& html, const Budget& spent) {
    // True only when a budget was given and it reports spent.
    const auto over = [&] { return spent && spent(); };
    // The container gets the same budget so text measuring can stop partway through rendering.
    container_->setStopCondition(spent);
    document_ = litehtml::document::createFromUTF8(html.c_str(), container_.get(),
                                                   &HtmlContainer::context());
    if (over()) {
        return false;
    }
    const HtmlLimits limits;
    // A document without a root counts as no nesting and is never parsed again.
    const Nesting nesting = document_->root() ? nestingOf(document_->root()) : Nesting{};
    if (nesting.tables > limits.maxTableDepth || nesting.inlines > limits.maxInlineDepth + 4 ||
        nesting.contexts > limits.maxContextDepth) {
        // The first document goes before the second is parsed, so both are never held at once.
        document_.reset();
        document_ = litehtml::document::createFromUTF8(
            html.c_str(), container_.get(), &HtmlContainer::context(), &untabledStyles());
        if (over()) {
            return false;
        }
    }
    document_->render(width_);
    // Rendering itself reports nothing, so the container is asked whether it stopped.
    if (over() || container_->stopped()) {
        return false;
    }
    // A negative height from the engine becomes 0.
    height_ = std::max(0, document_->height());
    title_ = container_->caption();
    // Cleared only after a finished build, so later measuring while drawing no longer consults the
    // build's budget.
    container_->setStopCondition(nullptr);
    return true;
}

int HtmlLayout::liveCount() {
    return liveLayouts.load();
}

int HtmlLayout::buildsOffTheWorker() {
    return offWorkerBuilds.load();
}

// The document is released while the container it was built with still exists.
HtmlLayout::~HtmlLayout() {
    document_.reset();
    --liveLayouts;
}

// Returns "" for an abandoned layout. Starting at the innermost element under the point and
// climbing through its parents, a tap on text inside an anchor finds the anchor; an anchor without
// an href, or with an empty one, is passed over and the search goes on upward.
std::string HtmlLayout::linkAt(int x, int y) const {
    const litehtml::element::ptr root = document_ ? document_->root() : nullptr;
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

#pragma once

#include "platform/ui/HtmlLimits.h"
#include "platform/ui/HtmlTreeMeasure.h"

#include <string>
#include <string_view>

namespace pf {

struct LimitedHtml {
    std::string html;
    bool cut = false; // something of the page was left out
};

// A tokenizer pass over a UTF-8 page that keeps what the tree builder would nest within the
// limits, so that the parser itself builds nothing large: a start tag that would open an
// element deeper than maxDepth (or a table inside maxTableDepth others, a span or the like
// inside maxInlineDepth others) is dropped with its end tag (its text stays), and the page
// ends where it would pass maxNodes or maxTextBytes. When the nodes inside spans pass
// maxInlineWeight, the open spans close and the rest of the page nests them one deep.
// Elements the tree builder would close by itself are closed with explicit end tags, so that
// nothing it reopens later (formatting elements) nests deeper than the count says. Scripts
// and comments are dropped; style text keeps the rules within the style bounds.
LimitedHtml limitHtml(std::string_view html, const HtmlLimits& limits = {});

// limitHtml with its table spans clamped, checked against the parser's own tree as the
// layout engine would build it; a page that still builds deeper or larger than the limits
// allow (character references, generated content, costly selectors, huge table grids,
// piled-up combining marks) is shown as its plain text.
LimitedHtml boundedHtml(std::string_view html, const HtmlLimits& limits = {});

} // namespace pf

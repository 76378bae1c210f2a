#pragma once

#include "platform/ui/HtmlLimits.h"

#include <cstddef>
#include <string>

namespace pf {

// The page as the layout engine's parser builds it, counted the way the engine then
// spends: the parser's depth and nodes, the boxes the engine makes of them (every element,
// word, white-space character and CJK ideograph, and what ::before and ::after add), the
// selector tries of its style sheets, the table grid, and the longest run of combining marks.
struct HtmlTreeSize {
    int depth = 0;          // the document's children at depth 1
    size_t nodes = 0;       // the parser's elements and text nodes
    size_t layoutNodes = 0; // the engine's
    size_t textBytes = 0;   // decoded, generated text included
    double styleWork = 0;   // selector tries, at most
    size_t tableCells = 0;  // of all table grids together
    size_t combiningRun = 0;

    bool within(const HtmlLimits& limits) const;
};

HtmlTreeSize measureHtmlTree(const std::string& html);

// The page with its table spans as a browser takes them: colspan at most 1000, rowspan
// within the rows left in its table, neither on elements other than cells.
std::string withClampedSpans(const std::string& html);

// The page's text alone, as plain escaped text within the bounds (combining marks cut to
// their run limit): what a page shows that is past the bounds.
std::string plainTextOf(const std::string& html, const HtmlLimits& limits);

} // namespace pf

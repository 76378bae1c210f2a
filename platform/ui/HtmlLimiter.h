#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pf {

// What one page may ask of the layout engine, which recurses once per level of nesting
// (its stack and its style lookup) and keeps an object for every element, word and space.
struct HtmlLimits {
    int maxDepth = 256;               // open elements, html and body included
    int maxTableDepth = 8;            // tables in tables: each level costs twice the one inside
    int maxInlineDepth = 12;          // spans in spans: drawing one walks all it holds
    size_t maxInlineWeight = 30000;   // nodes inside spans, counted once for each span
    size_t maxNodes = 30000;          // elements, words and runs of spaces
    size_t maxElements = 10000;       // elements alone: each keeps the style rules it matched
    size_t maxTextBytes = 512u << 10; // text outside tags
    size_t maxStyleBytes = 32u << 10; // all <style> blocks together
    size_t maxSelectors = 256;        // of all style rules together
    size_t maxTagBytes = 8u << 10;    // one tag with its attributes
};

struct LimitedHtml {
    std::string html;
    bool cut = false; // something of the page was left out
};

// A tokenizer pass over a UTF-8 page that keeps what the tree builder would nest within the
// limits: a start tag that would open an element deeper than maxDepth (or a table inside
// maxTableDepth others, a span or the like inside maxInlineDepth others) is dropped with its end tag (its text stays), and the page ends where it would pass maxNodes or maxTextBytes. When the nodes
// inside spans pass maxInlineWeight, the open spans close and the rest of the page nests
// them one deep.
// Elements the tree builder would close by itself are closed with explicit end tags, so that
// nothing it reopens later (formatting elements) nests deeper than the count says. Scripts
// and comments are dropped; style text stops at a rule within maxStyleBytes and
// maxSelectors.
LimitedHtml limitHtml(std::string_view html, const HtmlLimits& limits = {});

// The page as the layout engine's parser builds it: its deepest element (the document's
// children at depth 1) and its count of elements and text nodes.
struct HtmlTreeSize {
    int depth = 0;
    size_t nodes = 0;
};
HtmlTreeSize measureHtmlTree(const std::string& html);

// limitHtml, checked against the parser's own tree; a page that still builds deeper or
// larger than the limits allow (a trick the pass does not foresee) is shown as its text.
LimitedHtml boundedHtml(std::string_view html, const HtmlLimits& limits = {});

} // namespace pf

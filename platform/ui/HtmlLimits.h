#pragma once

#include <cstddef>

namespace pf {

// What one page may ask of the layout engine, which recurses once per level of nesting
// (its stack and its style lookup) and keeps an object for every element, word and space.
struct HtmlLimits {
    int maxDepth = 256;               // open elements, html and body included
    int maxTableDepth = 8;            // tables in tables: each level costs twice the one inside
    int maxInlineDepth = 12;          // spans in spans: drawing one walks all it holds
    int maxContextDepth = 12;         // floats, inline blocks, tables, positioned or clipped
                                      // boxes in one another: each lays out what it holds again
    size_t maxInlineWeight = 30000;   // nodes inside spans, counted once for each span
    size_t maxNodes = 30000;          // elements, words, white-space characters, ideographs
    size_t maxElements = 10000;       // elements alone: each keeps the style rules it matched
    size_t maxTextBytes = 512u << 10; // text, decoded, and the text style rules generate
    size_t maxStyleBytes = 32u << 10; // all <style> blocks together
    size_t maxSelectors = 256;        // of all style rules together
    size_t maxSelectorCompounds = 8;  // in one selector: `a b > c` has three
    double maxStyleWork = 4e6;        // selector tries of the whole page, at most
    size_t maxContentBytes = 1024;    // the `content` of one rule
    size_t maxTableCells = 100000;    // the grids of all tables together
    size_t maxCombiningMarks = 30;    // in a row
    size_t maxTagBytes = 8u << 10;    // one tag with its attributes
};

} // namespace pf

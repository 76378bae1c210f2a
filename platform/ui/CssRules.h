#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

// A style sheet read rule by rule the way the layout engine reads it, for what a rule would
// cost before the engine sees it: how many elements its selectors make it try, and what text
// its ::before and ::after boxes add to the page.

// One compound selector (`p.note#a:hover` and the like). Conditions other than the tag, the
// ids and the classes are taken as met: what is counted is an upper bound.
struct CssCompound {
    std::string tag; // lower case; empty for any
    std::vector<std::string> ids;
    std::vector<std::string> classes;
    char combinator = 0; // that joins it to the compound on its left: ' ', '>', '+', '~'; 0 first
};

struct CssSelector {
    std::vector<CssCompound> compounds; // the leftmost first
    bool before = false;                // ends in ::before
    bool after = false;                 // ends in ::after
};

// A rule as it stands in the sheet: its selector list, its declarations, and where it lies
// (begin to end, the closing brace included). An @media block is read into; other at-rules
// are skipped.
struct CssRule {
    std::string_view selectors;
    std::string_view declarations;
    size_t begin = 0;
    size_t end = 0;
};

// The sheet without its comments, as the engine reads it.
std::string withoutCssComments(std::string_view sheet);

// Calls `rule` for each rule in order; reading stops when it gives false.
void forEachCssRule(std::string_view sheet, const std::function<bool(const CssRule&)>& rule);

// The selectors of a list, split at its top-level commas.
std::vector<std::string_view> splitSelectorList(std::string_view list);
CssSelector parseCssSelector(std::string_view selector);

// The text pieces of the `content` declarations: the quoted strings, and for attr(name) the
// attribute's name after a NUL.
std::vector<std::string> cssContentPieces(std::string_view declarations);
// The bytes of the `content` declarations' values.
size_t cssContentBytes(std::string_view declarations);

} // namespace pf

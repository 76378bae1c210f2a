/*
 * Parses a page with gumbo and measures the tree it builds as the layout engine would lay it out:
 * depth, nodes, text boxes, decoded text bytes, runs of combining marks, table grid cells, and an
 * estimate of selector-matching work. TreeWalk visits the tree with an explicit stack and records
 * each element (parent, previous sibling, tag, id, classes) in an array whose order weighStyles
 * relies on. Along the way it gathers the text of style elements into one sheet and records
 * patches for colspan and rowspan values. measureHtmlTree adds the style cost, withClampedSpans
 * writes the patches back into the page text, and plainTextOf reduces a page to escaped words
 * inside a body element.
 */
#include "platform/ui/HtmlTreeMeasure.h"

#include "platform/ui/CssRules.h"

#include <glib.h>
#include <gumbo.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace pf {

namespace {

// The bounds that colspan and rowspan are clamped to; weighTable counts the grid with the same
// bounds.
constexpr int kMaxColspan = 1000;
constexpr int kMaxRowspan = 65534;

// How the layout engine cuts text into boxes: every white-space character is a box, every
// CJK ideograph is one, and what lies between them is a word.
bool isLayoutSpace(gunichar c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
// Code points U+4E00 to U+9FCC count as ideographs, each one a box of its own.
bool isIdeograph(gunichar c) {
    return c >= 0x4E00 && c <= 0x9FCC;
}
// Nonspacing, spacing and enclosing marks; runs of these are what maxCombiningMarks bounds.
bool isMark(gunichar c) {
    const GUnicodeType type = g_unichar_type(c);
    return type == G_UNICODE_NON_SPACING_MARK || type == G_UNICODE_SPACING_MARK ||
           type == G_UNICODE_ENCLOSING_MARK;
}

// Running totals that each tallyText call adds to, so several texts can share one tally.
struct TextTally {
    size_t nodes = 0;
    size_t bytes = 0;
    size_t longestMarkRun = 0;
};

// Walks code points. g_utf8_get_char_validated returns a value at or above 0x110000 for an invalid
// or cut-off sequence; that byte is then stepped over alone and counts as part of a word. Example:
// "ab  c" gives four nodes: ab, two spaces and c.
void tallyText(std::string_view text, TextTally& tally) {
    bool inWord = false;
    size_t marks = 0;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (p < end) {
        const gunichar c = g_utf8_get_char_validated(p, end - p);
        const char* next = c < 0x110000 ? g_utf8_next_char(p) : p + 1;
        if (c < 0x110000 && (isLayoutSpace(c) || isIdeograph(c))) {
            tally.nodes += 1;
            inWord = false;
        } else if (!inWord) {
            tally.nodes += 1;
            inWord = true;
        }
        // A mark run resets on any other character, so only marks in a row count; the run starts
        // fresh in each call.
        marks = c < 0x110000 && isMark(c) ? marks + 1 : 0;
        tally.longestMarkRun = std::max(tally.longestMarkRun, marks);
        p = next;
    }
    // The bytes are those of the parser's text, so character references count as decoded.
    tally.bytes += text.size();
}

// A known tag takes gumbo's normalized name. For an unknown tag, gumbo_tag_from_original_text
// narrows the original tag text to its name, which is then lower-cased.
std::string tagName(const GumboNode* node) {
    const GumboElement& element = node->v.element;
    if (element.tag != GUMBO_TAG_UNKNOWN) {
        return gumbo_normalized_tagname(element.tag);
    }
    GumboStringPiece original = element.original_tag;
    gumbo_tag_from_original_text(&original);
    // An original with no data gives an empty name.
    std::string name(original.data ? original.data : "", original.data ? original.length : 0);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}

const char* attribute(const GumboNode* node, const char* name) {
    const GumboAttribute* found = gumbo_get_attribute(&node->v.element.attributes, name);
    return found ? found->value : nullptr;
}

bool isElement(const GumboNode* node) {
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

class ParsedHtml {
public:
    // options_ is kept because gumbo_destroy_output is called with the same options.
    explicit ParsedHtml(const std::string& html) : options_(kGumboDefaultOptions) {
        options_.max_errors = 0;
        output_ = gumbo_parse_with_options(&options_, html.c_str(), html.size());
    }
    ~ParsedHtml() { gumbo_destroy_output(&options_, output_); }
    // Copying is deleted because the destructor frees the parse output; a copy would free it
    // twice.
    ParsedHtml(const ParsedHtml&) = delete;
    ParsedHtml& operator=(const ParsedHtml&) = delete;
    const GumboNode* document() const { return output_->document; }

private:
    GumboOptions options_;
    GumboOutput* output_;
};

// An element as selectors see it.
struct MatchedElement {
    const GumboNode* node = nullptr;
    // Indexes into TreeWalk::elements_, or -1 at the top; each points to an earlier entry.
    int parent = -1;
    int previous = -1;   // the element before it among its parent's children
    size_t position = 0; // children of its parent before it: sibling searches walk them
    std::string tag;
    std::string id;
    std::vector<std::string> classes;
};

// An empty tag matches any element. Every id and every class in the compound must be present, so a
// compound with two different ids never matches.
bool matches(const MatchedElement& element, const CssCompound& compound) {
    if (!compound.tag.empty() && compound.tag != element.tag) {
        return false;
    }
    for (const std::string& id : compound.ids) {
        if (id != element.id) {
            return false;
        }
    }
    for (const std::string& name : compound.classes) {
        if (std::find(element.classes.begin(), element.classes.end(), name) ==
            element.classes.end()) {
            return false;
        }
    }
    return true;
}

// Splits a class attribute on HTML white space; a missing attribute gives no classes.
std::vector<std::string> classesOf(const char* value) {
    std::vector<std::string> classes;
    std::string_view text = value ? value : "";
    size_t at = 0;
    while ((at = text.find_first_not_of(" \t\n\r\f", at)) != std::string_view::npos) {
        const size_t end = std::min(text.find_first_of(" \t\n\r\f", at), text.size());
        classes.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return classes;
}

// A value to write over an attribute's value in the page text.
struct Patch {
    // Offset and length of the attribute's original value text in the page.
    size_t at = 0;
    size_t length = 0;
    // Written in place of that text: the number in double quotes.
    std::string value;
};

// An absent attribute counts as 1; atoi gives 0 for text that is not a number, and may give a
// negative value.
int spanValue(const GumboAttribute* span) {
    return span ? std::atoi(span->value) : 1;
}

// Each public call walks the tree again and adds to the same totals, so one TreeWalk serves one
// call.
class TreeWalk {
public:
    // html_ refers to the caller's string, which must outlive the walk; patch compares attribute
    // pointers against it, so the parse must come from this same buffer.
    explicit TreeWalk(const std::string& html) : html_(html), parsed_(html) {}

    HtmlTreeSize measure() {
        walk();
        weighStyles();
        return size_;
    }

    std::vector<Patch> spanPatches() {
        walk();
        return std::move(patches_);
    }

private:
    // The explicit stack keeps a deep page from deepening the call stack. A node's children are
    // all visited when the node is popped, so every element enters elements_ after its parent and
    // after its earlier element siblings; weighSelector depends on that order.
    void walk() {
        std::vector<std::pair<const GumboNode*, int>> pending; // node, its element's index
        const GumboNode* document = parsed_.document();
        visitChildren(document, -1, 0, pending);
        while (!pending.empty()) {
            const auto [node, index] = pending.back();
            pending.pop_back();
            visitChildren(node, index, depthOf(index), pending);
        }
    }

    // depths_ runs parallel to elements_.
    int depthOf(int index) const { return depths_[size_t(index)]; }

    void visitChildren(const GumboNode* node, int index, int depth,
                       std::vector<std::pair<const GumboNode*, int>>& pending) {
        const GumboVector* children = node->type == GUMBO_NODE_DOCUMENT ? &node->v.document.children
                                                                        : &node->v.element.children;
        // index >= 0 shows that node is an element rather than the document before its element tag
        // is read.
        const bool styleText = index >= 0 && node->v.element.tag == GUMBO_TAG_STYLE;
        int previous = -1;
        for (unsigned k = 0; k < children->length; ++k) {
            const auto* child = static_cast<const GumboNode*>(children->data[k]);
            // Every child counts as a node, comments included, although only text and elements add
            // layout nodes.
            ++size_.nodes;
            size_.depth = std::max(size_.depth, depth + 1);
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE ||
                child->type == GUMBO_NODE_CDATA) {
                const std::string_view text = child->v.text.text;
                if (styleText) {
                    // Style text goes to sheets_, with a line break after each piece, and is not
                    // counted as text.
                    sheets_.append(text).append("\n");
                } else {
                    TextTally tally;
                    tallyText(text, tally);
                    size_.layoutNodes += tally.nodes;
                    size_.textBytes += tally.bytes;
                    size_.combiningRun = std::max(size_.combiningRun, tally.longestMarkRun);
                }
                continue;
            }
            if (!isElement(child)) {
                continue; // comments build nothing
            }
            ++size_.layoutNodes;
            MatchedElement element;
            element.node = child;
            element.parent = index;
            element.previous = previous;
            element.position = k;
            element.tag = tagName(child);
            const char* id = attribute(child, "id");
            element.id = id ? id : "";
            element.classes = classesOf(attribute(child, "class"));
            // previous becomes this element's index, ready for the next element sibling and for
            // this element's own children on the stack.
            previous = int(elements_.size());
            elements_.push_back(std::move(element));
            depths_.push_back(depth + 1);
            // A table weighs its own cells and clamps their spans there. A td or th is left to its
            // table, and any other element has every span other than 1 rewritten to 1.
            if (child->v.element.tag == GUMBO_TAG_TABLE) {
                weighTable(child);
            } else if (child->v.element.tag != GUMBO_TAG_TD &&
                       child->v.element.tag != GUMBO_TAG_TH) {
                dropSpans(child);
            }
            pending.emplace_back(child, previous);
        }
    }

    // Only a non-empty value whose text lies inside html_ can be written over.
    void patch(const GumboAttribute* attribute, int value) {
        if (!attribute || attribute->original_value.length == 0 ||
            attribute->original_value.data < html_.data() ||
            attribute->original_value.data >= html_.data() + html_.size()) {
            return; // no value written in the page (or none of its own)
        }
        patches_.push_back(Patch{size_t(attribute->original_value.data - html_.data()),
                                 attribute->original_value.length,
                                 "\"" + std::to_string(value) + "\""});
    }

    // Any colspan or rowspan other than 1 on an element that is neither a table nor a cell is
    // rewritten to 1.
    void dropSpans(const GumboNode* node) {
        for (const char* name : {"colspan", "rowspan"}) {
            const GumboAttribute* span = gumbo_get_attribute(&node->v.element.attributes, name);
            if (span && spanValue(span) != 1) {
                patch(span, 1);
            }
        }
    }

    // The table's grid as the engine builds it: each cell takes the next free column of its
    // row and keeps its columns taken for the rows it spans.
    void weighTable(const GumboNode* table) {
        // Rows are the table's own tr children plus those inside its tbody, thead and tfoot
        // children.
        std::vector<const GumboNode*> rows;
        const GumboVector& parts = table->v.element.children;
        for (unsigned k = 0; k < parts.length; ++k) {
            const auto* part = static_cast<const GumboNode*>(parts.data[k]);
            if (part->type != GUMBO_NODE_ELEMENT) {
                continue;
            }
            if (part->v.element.tag == GUMBO_TAG_TR) {
                rows.push_back(part);
            } else if (part->v.element.tag == GUMBO_TAG_TBODY ||
                       part->v.element.tag == GUMBO_TAG_THEAD ||
                       part->v.element.tag == GUMBO_TAG_TFOOT) {
                const GumboVector& inner = part->v.element.children;
                for (unsigned r = 0; r < inner.length; ++r) {
                    const auto* row = static_cast<const GumboNode*>(inner.data[r]);
                    if (row->type == GUMBO_NODE_ELEMENT && row->v.element.tag == GUMBO_TAG_TR) {
                        rows.push_back(row);
                    }
                }
            }
        }
        // covered[c] holds how many more rows, the current one included, column c stays taken.
        std::vector<int> covered; // rows still taken, per column
        size_t columns = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            // A rowspan reaches at most to the table's last row, and never past kMaxRowspan.
            const int rowsLeft = int(std::min<size_t>(rows.size() - r, size_t(kMaxRowspan)));
            size_t column = 0;
            const GumboVector& cells = rows[r]->v.element.children;
            for (unsigned k = 0; k < cells.length; ++k) {
                const auto* cell = static_cast<const GumboNode*>(cells.data[k]);
                if (cell->type != GUMBO_NODE_ELEMENT ||
                    (cell->v.element.tag != GUMBO_TAG_TD && cell->v.element.tag != GUMBO_TAG_TH)) {
                    continue;
                }
                const GumboAttribute* colspanAttribute =
                    gumbo_get_attribute(&cell->v.element.attributes, "colspan");
                const GumboAttribute* rowspanAttribute =
                    gumbo_get_attribute(&cell->v.element.attributes, "rowspan");
                const int asked = spanValue(colspanAttribute);
                // Example: a colspan of 5000 becomes 1000, and 0 or a negative value becomes 1;
                // each change is written back into the page.
                const int colspan = std::clamp(asked, 1, kMaxColspan);
                if (colspan != asked) {
                    patch(colspanAttribute, colspan);
                }
                const int askedRows = spanValue(rowspanAttribute);
                // A rowspan of 0 or less spans every remaining row.
                const int rowspan = askedRows <= 0 ? rowsLeft : std::min(askedRows, rowsLeft);
                if (rowspan != askedRows && rowspanAttribute) {
                    patch(rowspanAttribute, rowspan);
                }
                // The cell starts at the first free column at or after the point where the
                // previous cell ended.
                while (column < covered.size() && covered[column] > 0) {
                    ++column;
                }
                if (covered.size() < column + size_t(colspan)) {
                    covered.resize(column + size_t(colspan), 0);
                }
                for (size_t c = column; c < column + size_t(colspan); ++c) {
                    covered[c] = std::max(covered[c], rowspan);
                }
                column += size_t(colspan);
            }
            // columns is the widest the grid has been; then each column's taken rows drop by one
            // for the next row. Example: row 0 with a rowspan-2 cell and a plain cell gives
            // covered 2, 1, then 1, 0; row 1's single cell skips column 0 and lands in column 1,
            // so the grid is 2 by 2, four cells.
            columns = std::max(columns, covered.size());
            for (int& left : covered) {
                left = std::max(0, left - 1);
            }
            // Past the bound the count may stop: the page is too large either way.
            if (columns * (r + 1) > (size_t(1) << 40)) {
                break;
            }
        }
        // The table counts as its widest row times its number of rows.
        size_.tableCells += columns * rows.size();
    }

    // Every element is tried against every selector; a descendant or sibling combinator
    // tries again, for each element its compound matched, every ancestor or earlier sibling
    // against the selector's left part, without remembering what it found.
    void weighStyles() {
        // Selectors are counted across all sheets; after 4096, the rest are not weighed.
        size_t selectors = 0;
        forEachCssRule(sheets_, [&](const CssRule& rule) {
            // The pieces of the rule's content. addGenerated reads a piece whose first byte is
            // zero as the name of an attribute whose value is used instead.
            const std::vector<std::string> content = cssContentPieces(rule.declarations);
            for (std::string_view text : splitSelectorList(rule.selectors)) {
                if (++selectors > 4096) {
                    return false; // the limiter keeps far fewer
                }
                weighSelector(parseCssSelector(text), content);
            }
            return true;
        });
    }

    // Compounds run left to right, each carrying the combinator that joins it to the one before.
    // tries[e] is the work of matching the part so far with e as its rightmost element,
    // possible[e] says whether that part can match there, and every element starts at one try.
    void weighSelector(const CssSelector& selector, const std::vector<std::string>& content) {
        const size_t count = elements_.size();
        if (selector.compounds.empty() || count == 0) {
            return;
        }
        std::vector<double> tries(count, 1.0);
        std::vector<char> possible(count, 0);
        std::vector<double> leftTries(count);
        std::vector<char> leftPossible(count);
        for (size_t e = 0; e < count; ++e) {
            possible[e] = matches(elements_[e], selector.compounds[0]) ? 1 : 0;
        }
        // Example: with only html, body, div and p in a chain and the selector "div p", leftTries
        // come to 1, 2, 3 and 4. The p then costs 1 + 3 = 4 and the others 1 each, so 7 tries in
        // all; p is possible because div matches among its ancestors.
        for (size_t i = 1; i < selector.compounds.size(); ++i) {
            const CssCompound& compound = selector.compounds[i];
            // What trying the left part costs from each element, and whether it can match.
            for (size_t e = 0; e < count; ++e) {
                const MatchedElement& element = elements_[e];
                double from = tries[e];
                char can = possible[e];
                // For descendant and general-sibling combinators, leftTries sums tries along e's
                // chain of parents or earlier siblings. Parents and siblings come earlier in
                // elements_, so their sums are already computed.
                const int up = compound.combinator == ' '   ? element.parent
                               : compound.combinator == '~' ? element.previous
                                                            : -1;
                if (up >= 0) {
                    from += leftTries[size_t(up)];
                    can = char(can | leftPossible[size_t(up)]);
                }
                leftTries[e] = from;
                leftPossible[e] = can;
            }
            // An element that fails the compound costs its single try and cannot match.
            std::vector<double> next(count, 1.0);
            std::vector<char> nextPossible(count, 0);
            for (size_t e = 0; e < count; ++e) {
                const MatchedElement& element = elements_[e];
                if (!matches(element, compound)) {
                    continue;
                }
                int left = -1;
                double search = 0;
                switch (compound.combinator) {
                case '>':
                    left = element.parent;
                    if (left >= 0) {
                        next[e] += tries[size_t(left)];
                        nextPossible[e] = possible[size_t(left)];
                    }
                    break;
                case '+':
                    left = element.previous;
                    // position charges the walk over the siblings before the element.
                    search = double(element.position);
                    if (left >= 0) {
                        next[e] += tries[size_t(left)] + search;
                        nextPossible[e] = possible[size_t(left)];
                    }
                    break;
                case '~':
                    left = element.previous;
                    search = double(element.position);
                    if (left >= 0) {
                        next[e] += leftTries[size_t(left)] + search;
                        nextPossible[e] = leftPossible[size_t(left)];
                    }
                    break;
                default:
                    left = element.parent;
                    if (left >= 0) {
                        next[e] += leftTries[size_t(left)];
                        nextPossible[e] = leftPossible[size_t(left)];
                    }
                    break;
                }
            }
            tries = std::move(next);
            possible = std::move(nextPossible);
        }
        // Generated boxes are added only where the whole selector can match; a selector with both
        // ::before and ::after adds two.
        for (size_t e = 0; e < count; ++e) {
            size_.styleWork += tries[e];
            if (possible[e] && (selector.before || selector.after)) {
                addGenerated(elements_[e], content,
                             (selector.before ? 1 : 0) + (selector.after ? 1 : 0));
            }
        }
    }

    // The box ::before or ::after makes, and the words of its content.
    void addGenerated(const MatchedElement& element, const std::vector<std::string>& content,
                      int boxes) {
        TextTally tally;
        for (const std::string& piece : content) {
            if (!piece.empty() && piece[0] == '\0') {
                const char* value = attribute(element.node, piece.c_str() + 1);
                tallyText(value ? value : "", tally);
            } else {
                tallyText(piece, tally);
            }
        }
        // Each generated box counts as one node plus the words of its content, and adds its
        // content's bytes.
        size_.layoutNodes += size_t(boxes) * (1 + tally.nodes);
        size_.textBytes += size_t(boxes) * tally.bytes;
        size_.combiningRun = std::max(size_.combiningRun, tally.longestMarkRun);
    }

    const std::string& html_;
    ParsedHtml parsed_;
    HtmlTreeSize size_;
    std::vector<MatchedElement> elements_;
    std::vector<int> depths_;
    std::string sheets_;
    std::vector<Patch> patches_;
};

} // namespace

// Depth may pass maxDepth by 16 and the node counts may pass maxNodes by 3; text bytes, style
// work, table cells and mark runs get no slack.
bool HtmlTreeSize::within(const HtmlLimits& limits) const {
    // html, head and body are the parser's own
    return depth <= limits.maxDepth + 16 && nodes <= limits.maxNodes + 3 &&
           layoutNodes <= limits.maxNodes + 3 && textBytes <= limits.maxTextBytes &&
           styleWork <= limits.maxStyleWork && tableCells <= limits.maxTableCells &&
           combiningRun <= limits.maxCombiningMarks;
}

HtmlTreeSize measureHtmlTree(const std::string& html) {
    return TreeWalk(html).measure();
}

// Patches are applied in page order, and the text between them is copied unchanged; with no
// patches the original string is returned.
std::string withClampedSpans(const std::string& html) {
    std::vector<Patch> patches = TreeWalk(html).spanPatches();
    if (patches.empty()) {
        return html;
    }
    std::sort(patches.begin(), patches.end(),
              [](const Patch& a, const Patch& b) { return a.at < b.at; });
    std::string out;
    out.reserve(html.size());
    size_t at = 0;
    for (const Patch& patch : patches) {
        if (patch.at < at) {
            continue; // one value read twice (a cell of a table in a table)
        }
        out.append(html, at, patch.at - at).append(patch.value);
        at = patch.at + patch.length;
    }
    out.append(html, at, std::string::npos);
    return out;
}

// Re-parses the page and walks it in document order, keeping only text. White-space runs collapse
// to one space, marks past maxCombiningMarks in a row and invalid bytes are dropped, and <, & and
// > are escaped. The text stops once nodes reach maxNodes or bytes reach maxTextBytes.
std::string plainTextOf(const std::string& html, const HtmlLimits& limits) {
    ParsedHtml parsed(html);
    std::string text = "<body>";
    size_t nodes = 4; // html, head, body and the last word
    size_t bytes = 0;
    size_t marks = 0;
    // Starting true drops leading white space. Example: "a\n\n b" comes out as "a b".
    bool space = true; // white space runs become one space
    bool inWord = false;
    bool full = false;
    auto add = [&](std::string_view piece) {
        const char* p = piece.data();
        const char* end = piece.data() + piece.size();
        while (p < end && !full) {
            const gunichar c = g_utf8_get_char_validated(p, end - p);
            const char* next = c < 0x110000 ? g_utf8_next_char(p) : p + 1;
            const bool valid = c < 0x110000;
            if (valid && isLayoutSpace(c)) {
                if (!space) {
                    text.push_back(' ');
                    ++nodes;
                }
                space = true;
                inWord = false;
                marks = 0;
            } else {
                // An invalid byte resets the mark run and is dropped without ending the current
                // word.
                marks = valid && isMark(c) ? marks + 1 : 0;
                if (marks <= limits.maxCombiningMarks && valid) {
                    if (isIdeograph(c) || !inWord) {
                        ++nodes;
                    }
                    inWord = !isIdeograph(c);
                    space = false;
                    const std::string_view character(p, size_t(next - p));
                    text += character == "<"   ? "&lt;"
                            : character == "&" ? "&amp;"
                            : character == ">" ? "&gt;"
                                               : std::string(character);
                    bytes += character.size();
                }
            }
            // Checked after every character, so the output ends at the first character that fills
            // a budget.
            full = nodes >= limits.maxNodes || bytes >= limits.maxTextBytes;
            p = next;
        }
    };
    // Children are pushed last first, so they pop in document order.
    std::vector<const GumboNode*> pending{parsed.document()};
    while (!pending.empty() && !full) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
            node->type == GUMBO_NODE_CDATA) {
            add(node->v.text.text);
            continue;
        }
        if (node->type != GUMBO_NODE_DOCUMENT && !isElement(node)) {
            continue;
        }
        if (node->type != GUMBO_NODE_DOCUMENT) {
            const GumboTag tag = node->v.element.tag;
            // These elements are skipped together with everything inside them.
            if (tag == GUMBO_TAG_HEAD || tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE ||
                tag == GUMBO_TAG_TEMPLATE || tag == GUMBO_TAG_TITLE) {
                continue;
            }
            // The space collapses with any white space next to it, so it separates words without
            // adding runs of spaces.
            add(" "); // elements keep their words apart
        }
        const GumboVector& children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children
                                                                        : node->v.element.children;
        for (unsigned k = children.length; k-- > 0;) {
            pending.push_back(static_cast<const GumboNode*>(children.data[k]));
        }
    }
    return text + "</body>";
}

} // namespace pf

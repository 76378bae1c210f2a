/*
 * Reads a style sheet into rules the way the layout engine does, then splits selector lists,
 * breaks selectors into compounds and pulls the text that `content` declarations add. The readers
 * do not recognise comments, and withoutCssComments removes them. forEachCssRule gives each rule's
 * spans; splitSelectorList and parseCssSelector work on its selector text, and cssContentPieces
 * and cssContentBytes on its declarations. forEachCssRule and splitSelectorList hand back views
 * into their input, so that text must outlive what they return.
 */
#include "platform/ui/CssRules.h"

#include <algorithm>

namespace pf {

namespace {

constexpr std::string_view kSpaces = " \n\r\t\f";

bool isCssSpace(char c) {
    return kSpaces.find(c) != std::string_view::npos;
}
char lowered(char c) {
    // Only ASCII letters are lowered; bytes of UTF-8 sequences pass through unchanged.
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}
std::string lowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lowered);
    return out;
}
std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(kSpaces);
    if (first == std::string_view::npos) {
        return {};
    }
    // For " a b\n", first is 1 and the last non-space is 3, giving substr(1, 3) = "a b". Text that
    // is all spaces gives an empty view.
    return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

// Where the block opened at text[open] == '{' closes, braces nested; npos when it does not.
size_t closingBrace(std::string_view text, size_t open) {
    int depth = 0;
    // Counting starts at the opening brace itself. For "{x{y}z}" from 0, depth goes 1, 2, 1, 0,
    // and 6 is returned.
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '{') {
            ++depth;
        } else if (text[i] == '}' && --depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

// Reads the rules of `text` (offsets from `base` in the whole sheet).
bool readRules(std::string_view text, size_t base,
               const std::function<bool(const CssRule&)>& rule) {
    size_t pos = text.find_first_not_of(kSpaces);
    while (pos != std::string_view::npos) {
        if (text[pos] == '@') {
            // An at-rule runs to its first '{' or ';'. The ';' form (such as @import) is skipped
            // as a statement, and a block form is skipped past its matching brace.
            size_t end = text.find_first_of("{;", pos);
            if (end != std::string_view::npos && text[end] == '{') {
                const size_t open = end;
                end = closingBrace(text, open);
                // Only the first six characters are compared after lowering, so "@MEDIA"
                // qualifies. Its inside is read as rules, with offsets shifted by open + 1 to stay
                // relative to the whole sheet.
                const std::string name = lowerCase(text.substr(pos, 6));
                if (name == "@media") {
                    // A @media block that never closes is read to the end of the text, and reading
                    // then stops because end is npos.
                    const size_t innerEnd = end == std::string_view::npos ? text.size() : end;
                    if (!readRules(text.substr(open + 1, innerEnd - open - 1), base + open + 1,
                                   rule)) {
                        return false;
                    }
                }
            }
            // When end is npos (an unclosed block, or neither '{' nor ';' found), pos becomes npos
            // and the loop ends.
            pos = end == std::string_view::npos ? end : text.find_first_not_of(kSpaces, end + 1);
            continue;
        }
        // As the engine reads it: the first '}' ends the rule, whatever it stands in.
        const size_t open = text.find('{', pos);
        // The close is searched from pos, not from open. "a}b{c}" first yields a rule "a}" with
        // empty selectors and declarations (open 3 > close 1), then the rule "b{c}".
        const size_t close = text.find('}', pos);
        if (open == std::string_view::npos || close == std::string_view::npos) {
            // Trailing text that lacks a '{' or a '}' yields no rule.
            return true;
        }
        CssRule found;
        found.begin = base + pos;
        found.end = base + close + 1;
        if (open < close) {
            found.selectors = text.substr(pos, open - pos);
            found.declarations = text.substr(open + 1, close - open - 1);
        }
        if (!rule(found)) {
            return false;
        }
        pos = text.find_first_not_of(kSpaces, close + 1);
    }
    return true;
}

// The end of a name (identifier) that starts at text[at].
size_t nameEnd(std::string_view text, size_t at) {
    // A one-character view is searched so each byte is tested against the stop set. For
    // "note:hover" from 0 the result is 4.
    while (at < text.size() &&
           text.substr(at, 1).find_first_of(" \n\r\t\f>+~.#[:,(") == std::string_view::npos) {
        ++at;
    }
    return at;
}

// Past the bracket or parenthesis that opens at text[at], nesting and quotes respected.
size_t pastGroup(std::string_view text, size_t at) {
    // Quotes do not nest, and brackets inside them do not count. For "[a=']']x" from 0, the quoted
    // ']' is passed over and 7 is returned. An unclosed group runs to the end.
    int depth = 0;
    char quote = 0;
    for (size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '[') {
            ++depth;
        } else if ((c == ')' || c == ']') && --depth == 0) {
            return i + 1;
        }
    }
    return text.size();
}

} // namespace

std::string withoutCssComments(std::string_view sheet) {
    std::string text;
    text.reserve(sheet.size());
    size_t at = 0;
    while (at < sheet.size()) {
        // A comment that never closes drops the rest of the sheet.
        const size_t open = sheet.find("/*", at);
        if (open == std::string_view::npos) {
            break;
        }
        text.append(sheet.substr(at, open - at));
        const size_t close = sheet.find("*/", open + 2);
        at = close == std::string_view::npos ? sheet.size() : close + 2;
    }
    // Copies the tail after the last comment, or the whole sheet when there is no comment.
    if (at < sheet.size()) {
        text.append(sheet.substr(at));
    }
    return text;
}

void forEachCssRule(std::string_view sheet, const std::function<bool(const CssRule&)>& rule) {
    // Whether the callback stopped the walk is not reported to the caller.
    readRules(sheet, 0, rule);
}

std::vector<std::string_view> splitSelectorList(std::string_view list) {
    std::vector<std::string_view> selectors;
    size_t start = 0;
    // i runs to list.size() inclusive so that the last selector is flushed. "a:is(b,c), d" gives
    // "a:is(b,c)" and "d", and the empty pieces of ",," are dropped.
    for (size_t i = 0; i <= list.size(); ++i) {
        if (i < list.size() && (list[i] == '(' || list[i] == '[')) {
            // One less than the group's end, because the loop's ++i steps past it.
            i = pastGroup(list, i) - 1;
            continue;
        }
        if (i == list.size() || list[i] == ',') {
            const std::string_view one = trimmed(list.substr(start, i - start));
            if (!one.empty()) {
                selectors.push_back(one);
            }
            start = i + 1;
        }
    }
    return selectors;
}

CssSelector parseCssSelector(std::string_view text) {
    CssSelector selector;
    char combinator = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (isCssSpace(text[i]) || text[i] == '>' || text[i] == '+' || text[i] == '~') {
            // Whitespace and combinators between compounds collapse into one. An explicit '>', '+'
            // or '~' replaces whitespace, but whitespace never replaces them, so "a > b" ends with
            // '>'. Tabs, newlines and form feeds become ' '.
            if (!isCssSpace(text[i]) || combinator == 0) {
                combinator =
                    text[i] == '\t' || text[i] == '\n' || text[i] == '\r' || text[i] == '\f'
                        ? ' '
                        : text[i];
            }
            ++i;
            continue;
        }
        CssCompound compound;
        // The first compound always gets 0, even after leading whitespace; a later one with
        // nothing explicit before it gets the descendant ' '.
        compound.combinator = selector.compounds.empty() ? 0 : (combinator ? combinator : ' ');
        combinator = 0;
        while (i < text.size() && !isCssSpace(text[i]) && text[i] != '>' && text[i] != '+' &&
               text[i] != '~') {
            const char c = text[i];
            if (c == '.' || c == '#') {
                const size_t end = nameEnd(text, i + 1);
                (c == '.' ? compound.classes : compound.ids)
                    .emplace_back(text.substr(i + 1, end - i - 1));
                i = end;
            } else if (c == '[' || c == '(') {
                // Attribute selectors and parenthesised arguments are skipped whole; their
                // conditions are taken as met.
                i = pastGroup(text, i);
            } else if (c == ':') {
                // Single- and double-colon forms read the same, so ":before" and "::before" both
                // set the flag.
                const size_t at = text.substr(i, 2) == "::" ? i + 2 : i + 1;
                const size_t end = nameEnd(text, at);
                const std::string name = lowerCase(text.substr(at, end - at));
                selector.before = selector.before || name == "before";
                selector.after = selector.after || name == "after";
                i = end;
            } else {
                // The max makes sure at least one character is consumed when nameEnd stops at
                // once, so the loop always moves on. "*" gives the empty tag, which matches any.
                const size_t end = std::max(nameEnd(text, i), i + 1);
                const std::string name = lowerCase(text.substr(i, end - i));
                compound.tag = name == "*" ? "" : name;
                i = end;
            }
        }
        selector.compounds.push_back(std::move(compound));
    }
    return selector;
}

namespace {

// The values of the `content` declarations of a block.
std::vector<std::string_view> contentValues(std::string_view declarations) {
    std::vector<std::string_view> values;
    size_t start = 0;
    while (start < declarations.size()) {
        size_t end = start;
        char quote = 0;
        // Declarations split at ';' only outside quotes: "content: 'a;b'; color: red" yields the
        // single value "'a;b'".
        for (; end < declarations.size(); ++end) {
            const char c = declarations[end];
            if (quote) {
                quote = c == quote ? 0 : quote;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == ';') {
                break;
            }
        }
        const std::string_view declaration = declarations.substr(start, end - start);
        const size_t colon = declaration.find(':');
        if (colon != std::string_view::npos &&
            lowerCase(trimmed(declaration.substr(0, colon))) == "content") {
            values.push_back(trimmed(declaration.substr(colon + 1)));
        }
        start = end + 1;
    }
    return values;
}

} // namespace

std::vector<std::string> cssContentPieces(std::string_view declarations) {
    std::vector<std::string> pieces;
    for (std::string_view value : contentValues(declarations)) {
        size_t i = 0;
        while (i < value.size()) {
            // A quoted string gives its text without the quotes, and an unclosed one runs to the
            // end; escapes are not processed. For `"x" attr(title) "y"`, the pieces are "x",
            // "\0title" and "y".
            if (value[i] == '"' || value[i] == '\'') {
                const size_t close = value.find(value[i], i + 1);
                const size_t end = close == std::string_view::npos ? value.size() : close;
                pieces.emplace_back(value.substr(i + 1, end - i - 1));
                i = end + 1;
            } else if (lowerCase(value.substr(i, 5)) == "attr(") {
                const size_t close = value.find(')', i);
                const size_t end = close == std::string_view::npos ? value.size() : close;
                // The leading NUL sets an attribute name apart from literal text in the same list.
                pieces.push_back(std::string(1, '\0') +
                                 lowerCase(trimmed(value.substr(i + 5, end - i - 5))));
                i = end + 1;
            } else {
                // Anything else (other functions, stray words) is passed over one character at a
                // time.
                ++i;
            }
        }
    }
    return pieces;
}

size_t cssContentBytes(std::string_view declarations) {
    size_t bytes = 0;
    for (std::string_view value : contentValues(declarations)) {
        // Raw value lengths are counted, quotes and attr() included: `content: "ab"` counts 4.
        bytes += value.size();
    }
    return bytes;
}

} // namespace pf

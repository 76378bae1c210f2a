/*
 * Rewrites an HTML page in one scan so that the tree a standard HTML parser builds from it stays
 * within HtmlLimits. Limiter reads the text as alternating character runs (addText) and pieces of
 * markup (markup, then startTag or closeElement). Every step reads and grows one shared state: a
 * stack of open elements and running counts of nodes, elements, text bytes, selectors and inline
 * weight. Before each start tag it writes explicit end tags for whatever the tree builder would
 * close by itself, so the emitted nesting matches the stack, and tags that would nest too deep are
 * dropped while a per-name count swallows their end tags. Once a count passes its limit the scan
 * stops and the output ends there; boundedHtml then clamps table spans, re-parses and measures the
 * result, and falls back to plain text when it is still too large.
 */
#include "platform/ui/HtmlLimiter.h"

#include "platform/ui/CssRules.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace pf {

namespace {

// The five white-space characters of HTML; a non-breaking space or any other Unicode space is not
// among them.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// ASCII only, so each byte of a multi-byte UTF-8 character passes through unchanged.
char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}
bool among(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}
// Compares the text from `at` on with a prefix that must already be lower case, since only the
// text side is lowered; `at` must not pass text.size(), or the subtraction wraps. Example: text
// "<!DOCTYPE", at 0 and prefix "<!doctype" give true.
bool startsWithNoCase(std::string_view text, size_t at, std::string_view prefix) {
    if (text.size() - at < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (lowered(text[at + i]) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// Void elements take no end tag, so startTag emits them but never pushes them on the open stack.
bool isVoid(std::string_view n) {
    return among(n, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr",
                     "image", "img", "input", "keygen", "link", "meta", "param", "source", "track",
                     "wbr"});
}
// The content of these elements is not markup: startTag copies it (or, for script, skips it) up to
// rawTextEnd instead of tokenizing it.
bool isRawText(std::string_view n) {
    return among(n, {"title", "textarea", "style", "xmp", "iframe", "noembed", "noframes", "script",
                     "plaintext"});
}
bool isHeading(std::string_view n) {
    return among(n, {"h1", "h2", "h3", "h4", "h5", "h6"});
}
// The scopes within which the tree builder looks for an element to close.
bool isScopeBoundary(std::string_view n) {
    return among(n,
                 {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template",
                  "mi", "mo", "mn", "ms", "mtext", "annotation-xml", "foreignobject", "desc"});
}
// Elements that stop the search for an open li, dd or dt to close.
bool isSpecial(std::string_view n) {
    return among(n, {"applet",  "area",       "article",   "aside",    "base",       "basefont",
                     "bgsound", "blockquote", "body",      "br",       "button",     "caption",
                     "center",  "col",        "colgroup",  "dd",       "details",    "dir",
                     "dl",      "dt",         "embed",     "fieldset", "figcaption", "figure",
                     "footer",  "form",       "frame",     "frameset", "h1",         "h2",
                     "h3",      "h4",         "h5",        "h6",       "head",       "header",
                     "hgroup",  "hr",         "html",      "iframe",   "img",        "input",
                     "li",      "link",       "listing",   "main",     "marquee",    "menu",
                     "meta",    "nav",        "noembed",   "noframes", "noscript",   "object",
                     "ol",      "param",      "plaintext", "pre",      "script",     "section",
                     "select",  "source",     "style",     "summary",  "table",      "tbody",
                     "td",      "template",   "textarea",  "tfoot",    "th",         "thead",
                     "title",   "tr",         "track",     "ul",       "wbr",        "xmp"});
}
// Start tags that close an open p. The table tag is among them only in standards mode: in quirks
// mode the parser leaves the p open around the table.
bool closesParagraph(std::string_view n, bool standardsMode) {
    return among(n,
                 {"address", "article", "aside",   "blockquote", "center",     "details", "dialog",
                  "dir",     "div",     "dl",      "fieldset",   "figcaption", "figure",  "footer",
                  "form",    "h1",      "h2",      "h3",         "h4",         "h5",      "h6",
                  "header",  "hgroup",  "hr",      "main",       "menu",       "nav",     "ol",
                  "p",       "pre",     "section", "summary",    "ul",         "li",      "dd",
                  "dt",      "listing", "xmp",     "plaintext"}) ||
           (standardsMode && n == "table");
}
// Elements counted by inlineDepth and weighInline; each one open adds a level that drawing walks.
bool isInline(std::string_view n) {
    return among(n, {"a",      "abbr",   "b",   "bdi",  "bdo",  "big",   "cite",
                     "code",   "dfn",    "em",  "font", "i",    "kbd",   "label",
                     "mark",   "nobr",   "q",   "s",    "samp", "small", "span",
                     "strike", "strong", "sub", "sup",  "tt",   "u",     "var"});
}
// Names whose end tags search only up to an enclosing table, and whose start tags may first open
// an implied tbody or tr.
bool isTablePart(std::string_view n) {
    return among(n, {"td", "th", "tr", "tbody", "thead", "tfoot", "table", "caption", "colgroup"});
}

// One tag as the tokenizer reads it.
struct Tag {
    std::string name; // lower case
    bool closing = false;
    // begin and end are offsets into the page text, so emitTag copies the tag exactly as written,
    // attributes included.
    size_t begin = 0;
    size_t end = 0; // one past the '>'
};

// Reads the tag that starts at text[at] == '<' (followed by a letter, or '/' and a letter).
// False when the text ends inside it: the tokenizer then drops it.
bool readTag(std::string_view text, size_t at, Tag& tag) {
    // The caller guarantees at least one character after '<', so text[i] below is in range.
    size_t i = at + 1;
    tag = Tag{};
    tag.begin = at;
    if (text[i] == '/') {
        tag.closing = true;
        ++i;
    }
    // The name ends at white space, '/' or '>'. If the name runs to the end of the text, the loop
    // below returns false.
    while (i < text.size() && !isSpace(text[i]) && text[i] != '/' && text[i] != '>') {
        tag.name.push_back(lowered(text[i]));
        ++i;
    }
    // Each turn skips white space and stray slashes, then either finds the closing '>' or steps
    // over one attribute; a '>' inside a quoted value does not end the tag.
    for (;;) {
        while (i < text.size() && (isSpace(text[i]) || text[i] == '/')) {
            ++i;
        }
        if (i >= text.size()) {
            return false;
        }
        if (text[i] == '>') {
            tag.end = i + 1;
            return true;
        }
        // An attribute name, then perhaps '=' and a value.
        ++i;
        while (i < text.size() && !isSpace(text[i]) && text[i] != '/' && text[i] != '>' &&
               text[i] != '=') {
            ++i;
        }
        while (i < text.size() && isSpace(text[i])) {
            ++i;
        }
        if (i < text.size() && text[i] == '=') {
            ++i;
            while (i < text.size() && isSpace(text[i])) {
                ++i;
            }
            if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
                // Example: in <a title='x>y'> the search finds the second quote, so the '>'
                // between the quotes is passed over.
                const size_t close = text.find(text[i], i + 1);
                if (close == std::string_view::npos) {
                    return false;
                }
                i = close + 1;
            } else {
                // An unquoted value ends at white space or '>' and may contain '/'.
                while (i < text.size() && !isSpace(text[i]) && text[i] != '>') {
                    ++i;
                }
            }
        }
    }
}

// Where the raw text of element `name` that starts at `from` ends: the start of its end tag.
size_t rawTextEnd(std::string_view text, size_t from, std::string_view name) {
    // Each "</" is tried against the name without regard to case, and the name must be followed by
    // white space, '/', '>' or the end of the text. Example: with name style, "</STYLE >" ends the
    // content but "</styles>" does not.
    size_t i = from;
    while ((i = text.find("</", i)) != std::string_view::npos) {
        const size_t after = i + 2 + name.size();
        if (startsWithNoCase(text, i + 2, name) && (after >= text.size() || isSpace(text[after]) ||
                                                    text[after] == '/' || text[after] == '>')) {
            return i;
        }
        i += 2;
    }
    // With no end tag, the raw text runs to the end of the page.
    return text.size();
}

// The length of at most `limit` bytes of UTF-8 text that ends on a character boundary.
size_t utf8Prefix(std::string_view text, size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    // If the byte at limit is a continuation byte (10xxxxxx), cutting there would split a
    // character, so n steps back to that character's lead byte and the prefix leaves the character
    // out. Example: "aé" is 61 C3 A9; a limit of 2 lands on A9, steps back to 1 and keeps "a".
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
        --n;
    }
    return n;
}

class Limiter {
public:
    // text_ views the caller's buffer, which must outlive the Limiter. Standards mode is settled
    // once, from the leading doctype.
    Limiter(std::string_view text, const HtmlLimits& limits)
        : text_(text), limits_(limits), standards_(isStandardsMode(text)) {}

    // Alternates between a run of text up to the next '<' and one piece of markup, which returns
    // where reading goes on. The loop ends early once stop() is called; the counts carry across
    // the whole scan.
    LimitedHtml run() {
        size_t i = 0;
        while (i < text_.size() && !stopped_) {
            const size_t lt = text_.find('<', i);
            const size_t textEnd = lt == std::string_view::npos ? text_.size() : lt;
            if (textEnd > i) {
                addText(text_.substr(i, textEnd - i));
                i = textEnd;
                continue;
            }
            i = markup(i);
        }
        return LimitedHtml{std::move(out_), cut_};
    }

private:
    struct Open {
        std::string name;
    };

    // The page must begin, after leading white space, with "<!doctype html" (14 bytes, any case),
    // followed by white space, '>' or the end. Example: "<!DOCTYPE html>" qualifies; "<!doctype
    // htmlx>" does not.
    static bool isStandardsMode(std::string_view text) {
        size_t i = 0;
        while (i < text.size() && isSpace(text[i])) {
            ++i;
        }
        return startsWithNoCase(text, i, "<!doctype html") &&
               (i + 14 >= text.size() || isSpace(text[i + 14]) || text[i + 14] == '>');
    }

    // Ends the scan, since run's loop checks stopped_; the output is cut where it stands.
    void stop() {
        stopped_ = true;
        cut_ = true;
    }

    // Text outside tags: the layout makes a box of every white-space character, every CJK
    // ideograph and every word between them, character references decoded.
    void addText(std::string_view text) {
        // nodes counts this run's boxes. The totals nodes_ and textBytes_ change only when the
        // whole run fits.
        size_t nodes = 0;
        bool inWord = false;
        for (size_t k = 0; k < text.size();) {
            size_t length = 1;
            // standsAlone may widen length past one byte for an ideograph or a character
            // reference, so k steps over all of it.
            if (standsAlone(text, k, length)) {
                ++nodes;
                inWord = false;
            } else if (!inWord) {
                ++nodes;
                inWord = true;
            }
            // Checked at each character before it is taken: when the node count would pass
            // maxNodes or the byte total reach maxTextBytes, the run is kept up to k and the page
            // ends. Example: with maxNodes 30000, nodes_ 29998 and run "a b", a makes 29999, the
            // space 30000, and b would make 30001, so "a " is kept.
            if (nodes_ + nodes > limits_.maxNodes || textBytes_ + k >= limits_.maxTextBytes) {
                out_.append(text.substr(0, utf8Prefix(text, k)));
                return stop();
            }
            k += length;
        }
        nodes_ += nodes;
        textBytes_ += text.size();
        out_.append(text);
        // The whole run is weighed against every inline element open around it.
        weighInline(nodes);
    }

    // Whether the character at text[at] (a reference, perhaps, `length` bytes long) is a box
    // of its own: white space or an ideograph.
    static bool standsAlone(std::string_view text, size_t at, size_t& length) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (isSpace(char(c))) {
            return true;
        }
        // Lead bytes E4 to E9 start three-byte characters from U+4000 to U+9FFF. Under E4, only a
        // second byte of B8 or more reaches U+4E00, while E5 to E9 lie wholly inside the range.
        // length is cut short when the run ends mid-character.
        if (c == 0xE4 || (c > 0xE4 && c <= 0xE9)) {
            // U+4E00 to U+9FFF: three bytes from E4 B8 80 to E9 BF BF
            length = std::min<size_t>(3, text.size() - at);
            return c != 0xE4 || (length > 1 && static_cast<unsigned char>(text[at + 1]) >= 0xB8);
        }
        if (c != '&') {
            return false;
        }
        // A reference is read from at most 12 bytes, so a longer one is not recognized as standing
        // alone.
        const std::string_view rest = text.substr(at, 12);
        // Only these two named references count as white space; any other named reference stays
        // part of a word and leaves length at one.
        for (std::string_view name : {"&tab;", "&newline;"}) {
            if (startsWithNoCase(rest, 0, name)) {
                length = name.size();
                return true;
            }
        }
        if (rest.size() < 3 || rest[1] != '#') {
            return false;
        }
        const bool hex = rest[2] == 'x' || rest[2] == 'X';
        size_t i = hex ? 3 : 2;
        unsigned long code = 0;
        // digits marks where the digits start, so an empty digit run can be detected below.
        const size_t digits = i;
        for (; i < rest.size(); ++i) {
            const char d = lowered(rest[i]);
            const int value = d >= '0' && d <= '9'          ? d - '0'
                              : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                                                            : -1;
            if (value < 0) {
                break;
            }
            // The code saturates at 0x110000, past the last code point, so a long run of digits
            // cannot overflow. Example: "&#x4E00;" reads 4, E, 0, 0 to 0x4E00, takes length 8 with
            // the semicolon, and stands alone as an ideograph.
            code = std::min(code * (hex ? 16 : 10) + unsigned(value), 0x110000ul);
        }
        // With no digits ("&#;" or "&#x"), the '&' is an ordinary word character with length one.
        if (i == digits) {
            return false;
        }
        // A missing semicolon still ends the reference: "&#32" is four bytes long and decodes to a
        // space.
        length = i < rest.size() && rest[i] == ';' ? i + 1 : i;
        return code == ' ' || code == '\t' || code == '\n' || code == '\r' || code == '\f' ||
               (code >= 0x4E00 && code <= 0x9FCC);
    }

    // Drawing a span walks every box inside it: a page of words inside many spans would
    // cost the main thread that many walks at every drawing.
    void weighInline(size_t nodes) {
        // Each node counts once for every inline element open around it. Example: a run of 100
        // words and spaces inside three nested spans adds 300.
        inlineWeight_ += nodes * size_t(inlineDepth());
        // Passing the limit acts only once, because inlineSpent_ is never cleared.
        if (inlineWeight_ <= limits_.maxInlineWeight || inlineSpent_) {
            return;
        }
        inlineSpent_ = true;
        // popTo at the outermost inline element closes that element and everything inside it,
        // block elements included. From then on, inlineDepthAllowed lets only one inline level
        // open.
        const auto outermost = std::find_if(open_.begin(), open_.end(),
                                            [](const Open& o) { return isInline(o.name); });
        // With no inline element open nothing closes, but the spent flag still limits later inline
        // nesting to one level.
        if (outermost != open_.end()) {
            cut_ = true;
            popTo(size_t(outermost - open_.begin()));
        }
    }
    int inlineDepthAllowed() const { return inlineSpent_ ? 1 : limits_.maxInlineDepth; }

    // Handles the markup at text_[at] == '<' and gives where reading goes on.
    size_t markup(size_t at) {
        const std::string_view rest = text_.substr(at);
        // A comment is skipped to its "-->", or to the end of the page when it has none; nothing
        // of it is emitted.
        if (rest.size() >= 4 && rest.substr(0, 4) == "<!--") {
            const size_t close = text_.find("-->", at + 4);
            return close == std::string_view::npos ? text_.size() : close + 3;
        }
        const bool endTag = rest.size() >= 2 && rest[1] == '/';
        const size_t nameAt = endTag ? 2 : 1;
        // '<!', '<?' and '</' without a following letter all end at the next '>'.
        if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?' ||
                                (endTag && (rest.size() == 2 || !isAsciiLetter(rest[2]))))) {
            // A doctype or a bogus comment: only the doctype is kept.
            const size_t close = text_.find('>', at);
            const size_t next = close == std::string_view::npos ? text_.size() : close + 1;
            // A doctype is kept only while nothing has been emitted, so one at the start of the
            // page passes and any later one is dropped.
            if (startsWithNoCase(text_, at, "<!doctype") && out_.empty()) {
                out_.append(text_.substr(at, next - at));
            }
            return next;
        }
        // A '<' not followed by a letter is text, and addText weighs it like any other text.
        if (rest.size() <= nameAt || !isAsciiLetter(rest[nameAt])) {
            addText("<");
            return at + 1;
        }
        Tag tag;
        if (!readTag(text_, at, tag)) {
            return text_.size(); // the page ends inside a tag, which the parser drops too
        }
        // An oversized tag is dropped whole, attributes and all: it is neither emitted nor pushed.
        if (tag.end - tag.begin > limits_.maxTagBytes) {
            cut_ = true;
            return tag.end;
        }
        if (tag.closing) {
            closeElement(tag);
            return tag.end;
        }
        return startTag(tag);
    }

    void emitTag(const Tag& tag) { out_.append(text_.substr(tag.begin, tag.end - tag.begin)); }

    // Pops the open elements above index `keep` with end tags of their own, innermost first,
    // so the parser closes exactly what this pass closes and reopens nothing later.
    void popTo(size_t keep) {
        while (open_.size() > keep) {
            // Example: with div, ul, li and span open, popTo(2) emits </span></li> and leaves div
            // and ul open.
            out_.append("</").append(open_.back().name).append(">");
            open_.pop_back();
        }
    }

    // The index of the innermost open element named like one of `names`, searching down
    // from the top and stopping at an element that `stopsAt` accepts.
    template <typename Stop>
    std::optional<size_t> findOpen(std::initializer_list<std::string_view> names,
                                   Stop stopsAt) const {
        // k-- > 0 counts down from the top of the stack to index 0 without wrapping below zero.
        for (size_t k = open_.size(); k-- > 0;) {
            if (among(open_[k].name, names)) {
                return k;
            }
            if (stopsAt(open_[k].name)) {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // Runs before a start tag is counted or emitted. It closes by hand what the tree builder would
    // close on seeing that tag, so the stack stays what the parser builds. Example: with div, ul
    // and li open, a new li finds li at index 2 and emits </li>.
    void closeImplied(std::string_view name) {
        auto closeFound = [&](std::optional<size_t> k) {
            if (k) {
                popTo(*k);
            }
        };
        if (name == "li") {
            // The search for an open li, dd or dt passes address, div and p, but stops at any
            // other special element.
            closeFound(findOpen({"li"}, [](std::string_view n) {
                return isSpecial(n) && !among(n, {"address", "div", "p"});
            }));
        } else if (name == "dd" || name == "dt") {
            closeFound(findOpen({"dd", "dt"}, [](std::string_view n) {
                return isSpecial(n) && !among(n, {"address", "div", "p"});
            }));
        } else if (name == "td" || name == "th") {
            closeFound(findOpen({"td", "th"}, [](std::string_view n) {
                return among(n, {"tr", "table", "tbody", "thead", "tfoot", "html", "template"});
            }));
        } else if (name == "tr") {
            closeFound(findOpen({"tr"}, [](std::string_view n) {
                return among(n, {"table", "tbody", "thead", "tfoot", "html", "template"});
            }));
        } else if (among(name, {"tbody", "thead", "tfoot"})) {
            closeFound(findOpen({"tbody", "thead", "tfoot"}, [](std::string_view n) {
                return among(n, {"table", "html", "template"});
            }));
        } else if (among(name, {"caption", "colgroup"})) {
            // A caption or colgroup closes everything inside the nearest table but keeps the table
            // itself open, hence *k + 1.
            if (auto k = findOpen({"table"}, [](std::string_view n) {
                    return among(n, {"html", "template"});
                })) {
                popTo(*k + 1);
            }
        } else if (name == "a" || name == "nobr") {
            // A new a or nobr closes the one of the same name still open within the same cell or
            // object scope.
            closeFound(findOpen({name}, [](std::string_view n) {
                return among(
                    n, {"td", "th", "caption", "applet", "object", "marquee", "template", "html"});
            }));
        } else if (name == "button") {
            closeFound(findOpen({"button"}, isScopeBoundary));
        } else if (name == "option" || name == "optgroup") {
            // An open option closes on the next option or optgroup; an optgroup then also closes
            // an open optgroup.
            if (!open_.empty() && open_.back().name == "option") {
                popTo(open_.size() - 1);
            }
            if (name == "optgroup" && !open_.empty() && open_.back().name == "optgroup") {
                popTo(open_.size() - 1);
            }
        }
        // Runs after the cases above, so an li first closes an open li and then any p within
        // button scope.
        if (closesParagraph(name, standards_)) {
            closeFound(findOpen(
                {"p"}, [](std::string_view n) { return isScopeBoundary(n) || n == "button"; }));
        }
        // Only a heading directly on top of the stack is closed; a heading further down stays
        // open.
        if (isHeading(name) && !open_.empty() && isHeading(open_.back().name)) {
            popTo(open_.size() - 1);
        }
    }

    // Elements the parser adds by itself around table rows and cells.
    void openImpliedTableParts(std::string_view name) {
        // Example: "<table><td>" is emitted as "<table><tbody><tr><td>": tbody because the top is
        // table, then tr because the top is now tbody.
        const bool cell = name == "td" || name == "th";
        if ((cell || name == "tr") && !open_.empty() && open_.back().name == "table") {
            pushImplied("tbody");
        }
        if (cell && !open_.empty() && among(open_.back().name, {"tbody", "thead", "tfoot"})) {
            pushImplied("tr");
        }
    }

    // count includes the implied tbody and tr, so the room checked covers the worst case.
    bool roomForElement(size_t count) const {
        return depth() + int(count) <= limits_.maxDepth && nodes_ + count <= limits_.maxNodes &&
               elements_ + count <= limits_.maxElements;
    }
    int depth() const { return 2 + int(open_.size()); } // html and body
    // Recounted from the whole stack at each call.
    int inlineDepth() const {
        return int(std::count_if(open_.begin(), open_.end(),
                                 [](const Open& o) { return isInline(o.name); }));
    }
    int tableDepth() const {
        return int(std::count_if(open_.begin(), open_.end(),
                                 [](const Open& o) { return o.name == "table"; }));
    }
    // An implied element is written as a bare start tag and counts like any other element.
    void pushImplied(std::string_view name) {
        open_.push_back(Open{std::string(name)});
        ++nodes_;
        ++elements_;
        out_.append("<").append(name).append(">");
    }

    size_t startTag(const Tag& tag) {
        const std::string& name = tag.name;
        // These are emitted as written but never counted or pushed; closeElement ignores their end
        // tags.
        if (among(name, {"html", "head", "body"})) {
            emitTag(tag); // their attributes join the implied elements
            return tag.end;
        }
        // Out of nodes or elements, the page ends at this tag.
        if (nodes_ >= limits_.maxNodes || elements_ >= limits_.maxElements) {
            stop();
            return tag.end;
        }
        closeImplied(name);
        // A script is dropped with its content and end tag, although closeImplied has already run
        // for it.
        if (name == "script") {
            const size_t end = rawTextEnd(text_, tag.end, name);
            return skipEndTag(end);
        }
        // A td or th may bring an implied tbody and tr; a tr may bring an implied tbody.
        const size_t implied = (name == "td" || name == "th") ? 2 : (name == "tr" ? 1 : 0);
        const bool tableTooDeep = name == "table" && tableDepth() >= limits_.maxTableDepth;
        const bool inlineTooDeep = isInline(name) && inlineDepth() >= inlineDepthAllowed();
        if (tableTooDeep || inlineTooDeep || !roomForElement(1 + implied)) {
            cut_ = true; // too deep: the element goes, its content stays
            if (!isVoid(name) && !isRawText(name)) {
                // Counted so that closeElement swallows one later end tag of this name, instead of
                // closing an open element of the same name.
                ++dropped_[name];
            }
            // A raw text element that is left out loses its content too, since that content is not
            // markup.
            if (isRawText(name)) {
                const size_t end = rawTextEnd(text_, tag.end, name);
                return skipEndTag(end);
            }
            return tag.end;
        }
        if (isTablePart(name)) {
            openImpliedTableParts(name);
        }
        ++nodes_;
        ++elements_;
        emitTag(tag);
        if (isVoid(name)) {
            return tag.end;
        }
        if (isRawText(name)) {
            const size_t end = rawTextEnd(text_, tag.end, name);
            std::string_view content = text_.substr(tag.end, end - tag.end);
            // Style text is filtered rule by rule and counted against the style budget, not the
            // text budget.
            if (name == "style") {
                const std::string kept = keptStyle(content);
                styleBytes_ += kept.size();
                out_.append(kept);
            } else {
                // Other raw text takes at most 4096 bytes, and never more than the text budget
                // left; the inner min keeps the subtraction from wrapping. Example: with a maximum
                // of 524288 and textBytes_ at 522000, room is 2288.
                const size_t room = std::min<size_t>(
                    limits_.maxTextBytes - std::min(textBytes_, limits_.maxTextBytes), 4096);
                if (content.size() > room) {
                    content = content.substr(0, utf8Prefix(content, room));
                    cut_ = true;
                }
                textBytes_ += content.size();
                out_.append(content);
            }
            // The end tag is written here and the page's own is skipped, so a page without one
            // cannot leave the element open.
            out_.append("</").append(name).append(">");
            return skipEndTag(end);
        }
        // weighInline(1) charges the new element itself, once for each inline element now open,
        // its own level included.
        open_.push_back(Open{name});
        weighInline(1);
        return tag.end;
    }

    // The rules of a style sheet within the style bounds: the sheet stops at the first rule
    // past maxStyleBytes or maxSelectors; a rule with a selector of more than
    // maxSelectorCompounds compounds, or a `content` longer than maxContentBytes, is left
    // out. Every element is tried against every selector, and keeps those it matched.
    std::string keptStyle(std::string_view sheet) {
        // rule.begin and rule.end are used as offsets into this comment-free text, which is also
        // what the kept output is cut from.
        const std::string text = withoutCssComments(sheet);
        std::vector<std::pair<size_t, size_t>> dropped;
        size_t keptEnd = 0;
        bool stopped = false;
        // bytes continues from all earlier style blocks, so maxStyleBytes bounds all of the page's
        // sheets together.
        size_t bytes = styleBytes_;
        forEachCssRule(text, [&](const CssRule& rule) {
            const std::vector<std::string_view> selectors = splitSelectorList(rule.selectors);
            bytes += rule.end - rule.begin;
            // A rule past either bound ends the sheet: that rule and every later one are left out.
            if (selectors_ + selectors.size() > limits_.maxSelectors ||
                bytes > limits_.maxStyleBytes) {
                stopped = true;
                return false;
            }
            const bool tooComplex =
                std::any_of(selectors.begin(), selectors.end(), [&](std::string_view selector) {
                    return parseCssSelector(selector).compounds.size() >
                           limits_.maxSelectorCompounds;
                });
            if (tooComplex || cssContentBytes(rule.declarations) > limits_.maxContentBytes) {
                dropped.emplace_back(rule.begin, rule.end);
                // A dropped rule gives back its bytes and adds no selectors, so it uses none of
                // the budget.
                bytes -= rule.end - rule.begin;
            } else {
                selectors_ += selectors.size();
            }
            // keptEnd is the end of the last rule looked at before a stop, whether that rule was
            // kept or dropped.
            keptEnd = rule.end;
            return true;
        });
        cut_ = cut_ || stopped || !dropped.empty();
        std::string kept;
        size_t at = 0;
        // Example: rules A at 0 to 10, B at 10 to 25 (dropped) and C at 25 to 40, then D stops the
        // sheet; the kept text is text[0,10) followed by text[25,40).
        const size_t end = stopped ? keptEnd : text.size();
        for (const auto& [begin, stop] : dropped) {
            kept.append(text, at, begin - at);
            at = stop;
        }
        // When the last rule before a stop was dropped, at equals end, and the min keeps the
        // length from wrapping.
        kept.append(text, at, end - std::min(end, at));
        return kept;
    }

    // Reads past the end tag at `at` (if there is one) of a raw text element.
    size_t skipEndTag(size_t at) {
        // at is the start of the end tag, or the end of the page when rawTextEnd found none.
        if (at >= text_.size()) {
            return text_.size();
        }
        const size_t close = text_.find('>', at);
        return close == std::string_view::npos ? text_.size() : close + 1;
    }

    void closeElement(const Tag& tag) {
        const std::string& name = tag.name;
        // These end tags are ignored, because their start tags were never pushed.
        if (among(name, {"html", "head", "body"})) {
            return;
        }
        if (auto found = dropped_.find(name); found != dropped_.end() && found->second > 0) {
            --found->second; // the end of an element left out
            return;
        }
        // Table parts stop at html or template, and every table part except table itself also
        // stops at an enclosing table; other names stop at the scope boundaries.
        auto stopsAt = [&](std::string_view n) {
            if (isTablePart(name)) {
                return among(n, {"html", "template"}) || (name != "table" && n == "table");
            }
            return isScopeBoundary(n);
        };
        // A name that is its own boundary (table, td, object...) is found before it stops.
        if (auto k = findOpen({name}, stopsAt)) {
            popTo(*k);
        }
        // An end tag of nothing open is left out: the parser would ignore it or make an
        // element of it.
    }

    std::string_view text_;
    HtmlLimits limits_;
    bool standards_;
    std::string out_;
    std::vector<Open> open_;
    // Per name, the number of end tags still to swallow for start tags that were left out.
    std::map<std::string, int> dropped_;
    // Elements and text boxes kept so far, implied elements included.
    size_t nodes_ = 0;
    // Bytes of kept text, counted as written in the page.
    size_t textBytes_ = 0;
    size_t styleBytes_ = 0;
    size_t selectors_ = 0;
    size_t inlineWeight_ = 0;
    // Set once inlineWeight_ passes maxInlineWeight; from then on inline nesting is limited to one
    // level.
    bool inlineSpent_ = false;
    size_t elements_ = 0;
    bool stopped_ = false;
    // Reported as LimitedHtml::cut. It means something was left out, even when the scan ran to the
    // end.
    bool cut_ = false;
};

} // namespace

LimitedHtml limitHtml(std::string_view html, const HtmlLimits& limits) {
    // The Limiter views html and lives only for this one call.
    return Limiter(html, limits).run();
}

LimitedHtml boundedHtml(std::string_view html, const HtmlLimits& limits) {
    LimitedHtml limited = limitHtml(html, limits);
    // Spans are clamped before measuring, so a page that passes only because of the clamping is
    // still returned as HTML. A page that fails comes back as plain text with cut set.
    limited.html = withClampedSpans(limited.html);
    if (measureHtmlTree(limited.html).within(limits)) {
        return limited;
    }
    return LimitedHtml{plainTextOf(limited.html, limits), true};
}

} // namespace pf

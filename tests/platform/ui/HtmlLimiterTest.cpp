/*
 * Tests the HTML limiter against pages built to be costly. limitHtml rewrites markup to stay
 * within HtmlLimits: depth, nodes, text and style bytes, selectors and inline weight. It sets cut
 * when anything went. boundedHtml also drops style sheets or tables, leaving their text, when
 * style work or the table grid would pass its bound. measureHtmlTree parses markup and reports
 * depth, nodes, layout boxes, style work, table cells and the longest run of combining marks. Each
 * test checks the limiter's output with it, or uses it to show that the input itself passes a
 * bound.
 */
#include "platform/ui/HtmlLimiter.h"

#include "tests/support/HostilePages.h"

#include <gtest/gtest.h>

#include <string>

namespace pf {
namespace {

using test::repeated;

// Restarting the search at at + 1 counts overlapping matches, so "aa" occurs twice in "aaa".
size_t occurrences(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

TEST(HtmlLimiterTest, EveryHostilePageBuildsWithinTheBounds) {
    const HtmlLimits limits;
    for (const test::HostilePage& page : test::hostilePages()) {
        SCOPED_TRACE(page.name);
        const LimitedHtml bounded = boundedHtml(page.html, limits);
        const HtmlTreeSize size = measureHtmlTree(bounded.html);
        // maxDepth gets 16 levels of slack here; the node count allows for the three elements the
        // parser adds.
        EXPECT_LE(size.depth, limits.maxDepth + 16);
        EXPECT_LE(size.nodes, limits.maxNodes + 3); // html, head and body besides
        EXPECT_TRUE(size.within(limits)) << size.layoutNodes << " boxes, " << size.styleWork
                                         << " tries, " << size.tableCells << " cells";
        // The output may be at most 64 bytes longer than the page, which bounds what the limiter
        // adds, such as closing tags.
        EXPECT_LE(bounded.html.size(), page.html.size() + 64);
    }
}

// With maxDepth 10, most of the 50 nested divs go, but the paragraph text inside them is kept and
// the open and close tags still pair up.
TEST(HtmlLimiterTest, TooDeepElementsGoAndTheirTextStays) {
    HtmlLimits limits;
    limits.maxDepth = 10;
    const std::string html =
        repeated("<div>", 50) + "<p>inner words</p>" + repeated("</div>", 50) + "<p>after</p>";
    const LimitedHtml limited = limitHtml(html, limits);
    EXPECT_TRUE(limited.cut);
    EXPECT_NE(limited.html.find("inner words"), std::string::npos);
    EXPECT_NE(limited.html.find("<p>after</p>"), std::string::npos);
    EXPECT_EQ(occurrences(limited.html, "<div>"), occurrences(limited.html, "</div>"));
    // "</div>" is six characters, so this puts the last close tag directly before the trailing
    // paragraph rather than before the inner text.
    EXPECT_EQ(limited.html.find("</div><p>after"), limited.html.find("<p>after") - 6)
        << "the outer elements close only after the inner text";
    EXPECT_LE(measureHtmlTree(limited.html).depth, 10 + 1);
}

TEST(HtmlLimiterTest, TablesNestOnlyAFewDeep) {
    // Laying out a table lays out what it holds twice: nested tables cost 2^depth.
    const std::string html = repeated("<table><tr><td>", 40) + "deep" +
                             repeated("</td></tr></table>", 40) + "<p>after</p>";
    // Under the default limits, 40 nested tables come down to 8, with opening and closing tags
    // matched.
    const LimitedHtml limited = limitHtml(html, HtmlLimits{});
    EXPECT_EQ(occurrences(limited.html, "<table>"), 8u);
    EXPECT_EQ(occurrences(limited.html, "</table>"), 8u);
    EXPECT_NE(limited.html.find("deep"), std::string::npos);
    EXPECT_NE(limited.html.find("<p>after</p>"), std::string::npos);
}

TEST(HtmlLimiterTest, SpansNestOnlyADozenDeep) {
    const std::string html = repeated("<span><b>", 100) + "deep" + repeated("</b></span>", 100);
    // 100 span and b pairs, 200 inline elements in all, come down to 12 in total, and the
    // innermost text stays.
    const LimitedHtml limited = limitHtml(html, HtmlLimits{});
    EXPECT_EQ(occurrences(limited.html, "<span>") + occurrences(limited.html, "<b>"), 12u);
    EXPECT_EQ(occurrences(limited.html, "</span>") + occurrences(limited.html, "</b>"), 12u);
    EXPECT_NE(limited.html.find("deep"), std::string::npos);
}

// The inline weight grows with how many spans enclose each node. With ten spans and a bound of
// 1000, the spans close before half of the output, and none of the 400 words is lost.
TEST(HtmlLimiterTest, SpansAroundTooManyWordsClose) {
    HtmlLimits limits;
    limits.maxInlineWeight = 1000;
    const std::string html = repeated("<span>", 10) + repeated("<br>word ", 400) + "<p>end</p>";
    const LimitedHtml limited = limitHtml(html, limits);
    EXPECT_TRUE(limited.cut);
    EXPECT_EQ(occurrences(limited.html, "</span>"), 10u);
    // Ten spans around each node: about a hundred nodes fit inside them, the rest follows.
    EXPECT_LT(limited.html.find("</span>"), limited.html.size() / 2);
    EXPECT_EQ(occurrences(limited.html, "word"), 400u);
    // Afterwards spans nest one deep: links still work.
    const LimitedHtml later = limitHtml(html + repeated("<a href=x><b>more</b></a>", 3), limits);
    EXPECT_EQ(occurrences(later.html, "<a href=x>"), 3u);
    EXPECT_EQ(occurrences(later.html, "<b>"), 0u);
    // A single wrapper around 400 words stays within the same bound and is not cut.
    const LimitedHtml article = limitHtml("<font>" + repeated("word ", 400) + "</font>", limits);
    EXPECT_FALSE(article.cut);
}

// The pages exercise end tags the parser infers (p, li, td, dt and dd, option), a heading inside a
// heading, self-closed divs and a '>' inside an attribute value. maxDepth 20 is above any of
// these, so nothing may be cut, and depth and node count must match the page exactly.
TEST(HtmlLimiterTest, OrdinaryPagesKeepTheirShape) {
    // The parser builds the same tree from the page and from what the pass makes of it.
    const char* const pages[] = {
        "<p>one<p>two<p>three",
        "<ul><li>a<li>b<li><ul><li>c</ul></ul>",
        "<table><tr><td>a<td>b<tr><td>c</table>",
        "<table><td>a</td></table>",
        "<dl><dt>a<dd>b<dt>c</dl>",
        "<!DOCTYPE html><p>a<table><tr><td>x</table>",
        "<p><b>bold<i>both</i></b> plain",
        "<h1>a<h2>b</h2>",
        "<select><option>a<option>b</select>",
        "<a href=x>one</a><a href=y>two</a>",
        "<div/><div/><span title='a > b'>x</span>",
        "<html><body style='margin:0'><div style='height:20px'>top</div></body></html>",
    };
    HtmlLimits limits;
    limits.maxDepth = 20;
    for (const char* html : pages) {
        SCOPED_TRACE(html);
        const LimitedHtml limited = limitHtml(html, limits);
        EXPECT_FALSE(limited.cut);
        const HtmlTreeSize original = measureHtmlTree(html);
        const HtmlTreeSize kept = measureHtmlTree(limited.html);
        EXPECT_EQ(kept.depth, original.depth) << limited.html;
        EXPECT_EQ(kept.nodes, original.nodes) << limited.html;
    }
}

// Each paragraph leaves a bold open, so the parser reopens every earlier bold inside each new
// paragraph: more than 300 levels and 40000 nodes. After limiting, the tree stays within 41 levels
// and 1000 nodes. The misnested b and div pairs deepen the parsed tree the same way and are
// bounded the same way.
TEST(HtmlLimiterTest, ElementsTheParserWouldReopenCannotPileUp) {
    HtmlLimits limits;
    limits.maxDepth = 40;
    std::string html;
    for (int i = 0; i < 300; ++i) {
        html += "<p><b id=b" + std::to_string(i) + ">x";
    }
    // As it stands each paragraph reopens every earlier paragraph's bold text inside itself.
    const HtmlTreeSize asItStands = measureHtmlTree(html);
    ASSERT_GT(asItStands.depth, 300);
    ASSERT_GT(asItStands.nodes, 40000u);
    const HtmlTreeSize limited = measureHtmlTree(limitHtml(html, limits).html);
    EXPECT_LE(limited.depth, 40 + 1);
    EXPECT_LE(limited.nodes, 1000u);
    const std::string misnested = repeated("<b><div></b>x", 500);
    ASSERT_GT(measureHtmlTree(misnested).depth, 500);
    EXPECT_LE(measureHtmlTree(limitHtml(misnested, limits).html).depth, 40 + 1);
}

// 5000 rows against maxNodes 1000: the output keeps between 500 and 1003 nodes, so the cut neither
// overshoots nor throws away far too much.
TEST(HtmlLimiterTest, ThePageEndsAtTheNodeAndTextBounds) {
    HtmlLimits limits;
    limits.maxNodes = 1000;
    const LimitedHtml rows = limitHtml("<table>" + repeated("<tr><td>a</td></tr>", 5000), limits);
    EXPECT_TRUE(rows.cut);
    EXPECT_LE(measureHtmlTree(rows.html).nodes, 1000u + 3); // html, head and body besides
    EXPECT_GT(measureHtmlTree(rows.html).nodes, 500u);

    limits = HtmlLimits{};
    limits.maxTextBytes = 1000;
    // The text bound is 1000 bytes with 10 bytes of slack. The cut must not end between the two
    // bytes of ö: its lead byte directly followed by a tag would be a split character.
    const LimitedHtml text = limitHtml("<p>" + repeated("wörd ", 2000), limits);
    EXPECT_TRUE(text.cut);
    EXPECT_LE(text.html.size(), 1010u);
    EXPECT_NE(text.html.find("wörd"), std::string::npos);
    EXPECT_EQ(text.html.find("\xC3<"), std::string::npos);
}

// Each rule is 18 bytes. The kept sheet is at most 100 bytes and ends on '}', so no rule is cut in
// half. The script goes entirely, including the div tag in its string; the comment goes with the
// div inside it, and the paragraph stays.
TEST(HtmlLimiterTest, StyleStopsAtARuleAndScriptsAndCommentsGo) {
    HtmlLimits limits;
    limits.maxStyleBytes = 100;
    const std::string html = "<style>" + repeated("p { color: red; }\n", 20) +
                             "</style><script>if (a < b) { document.write('<div>') }</script>"
                             "<!-- <div> --><p>kept</p>";
    const LimitedHtml limited = limitHtml(html, limits);
    const size_t open = limited.html.find("<style>") + 7;
    const std::string style = limited.html.substr(open, limited.html.find("</style>") - open);
    EXPECT_LE(style.size(), 100u);
    EXPECT_EQ(style.back(), '}');
    EXPECT_EQ(limited.html.find("script"), std::string::npos);
    EXPECT_EQ(limited.html.find("<div>"), std::string::npos);
    EXPECT_NE(limited.html.find("<p>kept</p>"), std::string::npos);
}

// a, b, c and d make four selectors. Adding e, f would make six, past the bound of five, so that
// rule and everything after it goes, even g, which alone would have fitted. A sheet within the
// count is returned byte for byte, trailing space included.
TEST(HtmlLimiterTest, StyleKeepsTheRulesWithinTheSelectorCount) {
    HtmlLimits limits;
    limits.maxSelectors = 5;
    const LimitedHtml limited =
        limitHtml("<style>a, b, c { x: 1 } d { x: 2 } e, f { x: 3 } g { x: 4 }</style>", limits);
    EXPECT_TRUE(limited.cut);
    EXPECT_EQ(limited.html, "<style>a, b, c { x: 1 } d { x: 2 }</style>");
    const LimitedHtml whole = limitHtml("<style>a { x: 1 } </style>", limits);
    EXPECT_FALSE(whole.cut);
    EXPECT_EQ(whole.html, "<style>a { x: 1 } </style>");
}

// What the layout builds of text: a box for every white-space character, written or as a
// reference, for every CJK ideograph, and for every word between them.
TEST(HtmlLimiterTest, TheNodeBoundCountsTheBoxesTheLayoutMakes) {
    // Each page repeats a short piece 3000 times. With maxNodes 1000, boundedHtml must cut each so
    // that the layout boxes land between 500 and 1003, whether spaces are written literally or as
    // references.
    HtmlLimits limits;
    limits.maxNodes = 1000;
    const struct {
        const char* name;
        std::string html;
    } pages[] = {
        {"spaces as references", repeated("a&#32;", 3000)},
        {"tabs as references", repeated("a&#x9;", 3000)},
        {"named tabs", repeated("a&Tab;", 3000)},
        {"runs of spaces", repeated("a    ", 3000)},
        {"ideographs", repeated("\xE4\xB8\xAD\xE6\x96\x87", 3000)},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        const LimitedHtml bounded = boundedHtml(page.html, limits);
        EXPECT_TRUE(bounded.cut);
        const HtmlTreeSize size = measureHtmlTree(bounded.html);
        EXPECT_LE(size.layoutNodes, 1000u + 3);
        EXPECT_GT(size.layoutNodes, 500u);
    }
    // &nbsp; joins c and d into one word, while the two written spaces count as two boxes.
    EXPECT_EQ(measureHtmlTree("<p>a b&#32;c&nbsp;d  \xE4\xB8\xAD\xE6\x96\x87"
                              "e</p>")
                  .layoutNodes,
              4u + 10u); // html head body p; a, sp, b, sp, c d, sp, sp, two ideographs, e
}

// A nine-part selector chain is too long, so its rule goes and the p rule stays.
TEST(HtmlLimiterTest, CostlySelectorsAreLeftOutOrTheirPageShownAsText) {
    // A rule with too long a chain goes; the rest of the sheet stays.
    const LimitedHtml chain =
        limitHtml("<style>a b c d e f g h i { color: red } p { color: blue }</style><p>x</p>");
    EXPECT_TRUE(chain.cut);
    EXPECT_EQ(chain.html.find("a b c"), std::string::npos);
    EXPECT_NE(chain.html.find("p { color: blue }"), std::string::npos);
    // Within the chain length, the tries over many ancestors multiply: the page is text.
    const std::string page = "<style>span div div div div p { color: red }</style>" +
                             repeated("<div>", 200) + "<p>words</p>" + repeated("</div>", 200);
    // A six-part chain is short enough to survive limitHtml, but checking it against 200 ancestor
    // divs puts the style work over maxStyleWork. boundedHtml then drops the sheet and keeps the
    // words.
    EXPECT_GT(measureHtmlTree(limitHtml(page).html).styleWork, HtmlLimits{}.maxStyleWork);
    const LimitedHtml bounded = boundedHtml(page);
    EXPECT_TRUE(bounded.cut);
    EXPECT_EQ(bounded.html.find("<style"), std::string::npos);
    EXPECT_NE(bounded.html.find("words"), std::string::npos);
    EXPECT_LE(measureHtmlTree(bounded.html).styleWork, HtmlLimits{}.maxStyleWork);
    // An ordinary sheet costs what its elements times its selectors cost.
    const HtmlTreeSize plain =
        measureHtmlTree("<style>ul li a { x: 1 } p > b { x: 2 }</style><ul><li><a>x</a></ul>");
    // One short list with two rules costs well under 100 tries.
    EXPECT_LT(plain.styleWork, 100);
}

TEST(HtmlLimiterTest, GeneratedContentCountsAndHasALengthBound) {
    HtmlLimits limits;
    limits.maxNodes = 1000;
    // Three words and two spaces, and the box itself, for each of 300 paragraphs.
    const std::string words =
        "<style>p::after { content: \"a b c\" }</style>" + repeated("<p></p>", 300);
    // Generated content adds boxes to the count, so 300 empty paragraphs with three words of
    // ::after content measure far past 1000; boundedHtml must cut them back under it.
    EXPECT_EQ(measureHtmlTree(words).layoutNodes, 4u + 300u * 7u);
    const LimitedHtml bounded = boundedHtml(words, limits);
    EXPECT_TRUE(bounded.cut);
    EXPECT_LE(measureHtmlTree(bounded.html).layoutNodes, 1000u + 3);
    // attr() gives the element's own attribute.
    EXPECT_EQ(measureHtmlTree("<style>a:before { content: attr(title) }</style>"
                              "<a title='x y'></a>")
                  .layoutNodes,
              5u + 1u + 3u);
    // A content string past its bound takes its rule out.
    const LimitedHtml longContent =
        limitHtml("<style>p::before { content: \"" + repeated("a ", 1000) +
                  "\" } b { color: red }</style><p></p>");
    EXPECT_TRUE(longContent.cut);
    EXPECT_EQ(longContent.html.find("a a a"), std::string::npos);
    EXPECT_NE(longContent.html.find("b { color: red }"), std::string::npos);
}

// colspan 65535 is clamped to 1000, and rowspan comes out as 2, the number of rows this table has.
// colspan on a div becomes 1. Cell b sits beside the 1000-column span, so the grid is 2 rows of
// 1001 cells.
TEST(HtmlLimiterTest, TableSpansAreClampedAndTheGridBounded) {
    const LimitedHtml clamped = boundedHtml(
        "<table><tr><td colspan=65535 rowspan=65535>a</td></tr><tr><td>b</td></tr></table>"
        "<div colspan=9>c</div>");
    EXPECT_NE(clamped.html.find("colspan=\"1000\""), std::string::npos) << clamped.html;
    EXPECT_NE(clamped.html.find("rowspan=\"2\""), std::string::npos) << clamped.html;
    EXPECT_NE(clamped.html.find("<div colspan=\"1\">"), std::string::npos) << clamped.html;
    EXPECT_EQ(measureHtmlTree(clamped.html).tableCells, 2u * 1001u); // b beside the span
    // Wide rows down a long table make a grid past the bound: the page is text.
    const std::string wide =
        "<table>" + repeated("<tr><td colspan=1000>x</td></tr>", 200) + "</table>";
    EXPECT_GT(measureHtmlTree(wide).tableCells, HtmlLimits{}.maxTableCells);
    const LimitedHtml bounded = boundedHtml(wide);
    EXPECT_EQ(bounded.html.find("<table"), std::string::npos);
    EXPECT_EQ(measureHtmlTree(bounded.html).tableCells, 0u);
}

TEST(HtmlLimiterTest, PiledUpCombiningMarksAreCutInThePlainText) {
    // The same combining acute accent is written 500 times as a reference and 500 times as raw
    // UTF-8 bytes. The run is cut to maxCombiningMarks, and the first mark after a is kept.
    const std::string page =
        "<p>a" + repeated("&#x301;", 500) + " b" + repeated("\xCC\x81", 500) + "</p>";
    EXPECT_EQ(measureHtmlTree(page).combiningRun, 500u);
    const LimitedHtml bounded = boundedHtml(page);
    EXPECT_TRUE(bounded.cut);
    const HtmlTreeSize size = measureHtmlTree(bounded.html);
    EXPECT_EQ(size.combiningRun, HtmlLimits{}.maxCombiningMarks);
    EXPECT_NE(bounded.html.find("a\xCC\x81"), std::string::npos);
}

TEST(HtmlLimiterTest, BrokenMarkupEndsQuietly) {
    // Truncated tags, an unclosed comment, stray end tags and unclosed raw-text elements must each
    // parse to at most four levels.
    for (const char* html : {"<div", "<div class='x", "</", "<!--", "<", "<p>a</p></div></x>",
                             "<style>p{}", "<!doctype", "<title>"}) {
        SCOPED_TRACE(html);
        const LimitedHtml limited = boundedHtml(html);
        EXPECT_LE(measureHtmlTree(limited.html).depth, 4); // html, body, p, text
    }
}

} // namespace
} // namespace pf

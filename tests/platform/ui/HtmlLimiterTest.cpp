#include "platform/ui/HtmlLimiter.h"

#include "tests/support/HostilePages.h"

#include <gtest/gtest.h>

#include <string>

namespace pf {
namespace {

std::string repeated(const std::string& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += piece;
    }
    return out;
}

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
        EXPECT_LE(size.depth, limits.maxDepth + 16);
        EXPECT_LE(size.nodes, limits.maxNodes + 3); // html, head and body besides
        EXPECT_LE(bounded.html.size(), page.html.size() + 64);
    }
}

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
    EXPECT_EQ(limited.html.find("</div><p>after"), limited.html.find("<p>after") - 6)
        << "the outer elements close only after the inner text";
    EXPECT_LE(measureHtmlTree(limited.html).depth, 10 + 1);
}

TEST(HtmlLimiterTest, TablesNestOnlyAFewDeep) {
    // Laying out a table lays out what it holds twice: nested tables cost 2^depth.
    const std::string html = repeated("<table><tr><td>", 40) + "deep" +
                             repeated("</td></tr></table>", 40) + "<p>after</p>";
    const LimitedHtml limited = limitHtml(html, HtmlLimits{});
    EXPECT_EQ(occurrences(limited.html, "<table>"), 8u);
    EXPECT_EQ(occurrences(limited.html, "</table>"), 8u);
    EXPECT_NE(limited.html.find("deep"), std::string::npos);
    EXPECT_NE(limited.html.find("<p>after</p>"), std::string::npos);
}

TEST(HtmlLimiterTest, SpansNestOnlyADozenDeep) {
    const std::string html = repeated("<span><b>", 100) + "deep" + repeated("</b></span>", 100);
    const LimitedHtml limited = limitHtml(html, HtmlLimits{});
    EXPECT_EQ(occurrences(limited.html, "<span>") + occurrences(limited.html, "<b>"), 12u);
    EXPECT_EQ(occurrences(limited.html, "</span>") + occurrences(limited.html, "</b>"), 12u);
    EXPECT_NE(limited.html.find("deep"), std::string::npos);
}

TEST(HtmlLimiterTest, SpansAroundTooManyWordsClose) {
    HtmlLimits limits;
    limits.maxInlineWeight = 1000;
    const std::string html =
        repeated("<span>", 10) + repeated("<br>word ", 400) + "<p>end</p>";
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
    const LimitedHtml article = limitHtml("<font>" + repeated("word ", 400) + "</font>", limits);
    EXPECT_FALSE(article.cut);
}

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

TEST(HtmlLimiterTest, ThePageEndsAtTheNodeAndTextBounds) {
    HtmlLimits limits;
    limits.maxNodes = 1000;
    const LimitedHtml rows = limitHtml("<table>" + repeated("<tr><td>a</td></tr>", 5000), limits);
    EXPECT_TRUE(rows.cut);
    EXPECT_LE(measureHtmlTree(rows.html).nodes, 1000u + 3); // html, head and body besides
    EXPECT_GT(measureHtmlTree(rows.html).nodes, 500u);

    limits = HtmlLimits{};
    limits.maxTextBytes = 1000;
    const LimitedHtml text = limitHtml("<p>" + repeated("wörd ", 2000), limits);
    EXPECT_TRUE(text.cut);
    EXPECT_LE(text.html.size(), 1010u);
    EXPECT_NE(text.html.find("wörd"), std::string::npos);
    EXPECT_EQ(text.html.find("\xC3<"), std::string::npos);
}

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

TEST(HtmlLimiterTest, BrokenMarkupEndsQuietly) {
    for (const char* html : {"<div", "<div class='x", "</", "<!--", "<", "<p>a</p></div></x>",
                             "<style>p{}", "<!doctype", "<title>"}) {
        SCOPED_TRACE(html);
        const LimitedHtml limited = boundedHtml(html);
        EXPECT_LE(measureHtmlTree(limited.html).depth, 4); // html, body, p, text
    }
}

} // namespace
} // namespace pf

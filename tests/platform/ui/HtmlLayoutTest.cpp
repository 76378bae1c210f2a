#include "platform/ui/HtmlLayout.h"

#include "platform/ui/HtmlContainer.h"
#include "platform/ui/HtmlLimiter.h"
#include "tests/support/HostilePages.h"

#include <litehtml.h>

#include <gtest/gtest.h>

#include <string>

namespace pf {
namespace {

using test::repeated;

int floatsIn(const litehtml::element::ptr& el) {
    int count = el->get_float() != litehtml::float_none ? 1 : 0;
    for (size_t k = 0; k < el->get_children_count(); ++k) {
        count += floatsIn(el->get_child(int(k)));
    }
    return count;
}

// Each float, inline block or positioned box lays out again what it holds: nested ones
// cost a power of their depth. Past the bound they lie in the flow; a few keep their look.
TEST(HtmlLayoutTest, DeeplyNestedFormattingContextsAreLaidOutInTheFlow) {
    for (const char* style :
         {"float:left", "display:inline-block", "position:absolute", "overflow:hidden"}) {
        SCOPED_TRACE(style);
        const std::string open = std::string("<div style=\"") + style + "\">w ";
        const std::string deep = boundedHtml(repeated(open, 250) + repeated("</div>", 250)).html;
        const HtmlLayout layout(deep, "https://a.example/", 266, 390, {});
        ASSERT_FALSE(layout.abandoned());
        EXPECT_EQ(floatsIn(layout.document().root()), 0);
        EXPECT_GT(layout.height(), 0);
    }
    const std::string few = repeated("<div style=\"float:left\">w ", 3) + repeated("</div>", 3);
    const HtmlLayout shallow(few, "https://a.example/", 266, 390, {});
    EXPECT_EQ(floatsIn(shallow.document().root()), 3);
}

// A layout asked to stop (its time spent, or its page closed) measures no more text and
// gives up its document at once.
TEST(HtmlLayoutTest, ALayoutPastItsBudgetIsAbandoned) {
    const std::string page = "<p>" + repeated("word ", 5000) + "</p>";
    int asked = 0;
    const int livesBefore = HtmlLayout::liveCount();
    {
        const HtmlLayout spent(page, "https://a.example/", 266, 390, {},
                               [&] { return ++asked > 10; });
        EXPECT_TRUE(spent.abandoned());
        EXPECT_EQ(spent.height(), 0);
        EXPECT_EQ(spent.linkAt(1, 1), "");
        EXPECT_LT(asked, 40) << "text measured after the stop";
        EXPECT_EQ(HtmlLayout::liveCount(), livesBefore + 1);
    }
    EXPECT_EQ(HtmlLayout::liveCount(), livesBefore);
    const HtmlLayout whole(page, "https://a.example/", 266, 390, {}, [] { return false; });
    EXPECT_FALSE(whole.abandoned());
    EXPECT_GT(whole.height(), 100);
}

} // namespace
} // namespace pf

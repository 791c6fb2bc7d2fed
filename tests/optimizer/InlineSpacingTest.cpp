// --keep spacing: joining keeps the space between two inline neighbours and
// takes it next to block-level elements, comments and in the page's head.

#include "InlineSpacing.h"
#include "KeepingRules.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace sveltra::test {
namespace {

struct SpacingCase {
    const char* name;
    const char* before;  // joined by all five actions
    const char* after;   // with the file's own line ends (LF here)
};

const SpacingCase kSpacingCases[] = {
    // Inline neighbours: the space shows, so it stays.
    {"LinksInARow", "<a href=1>x</a>\n<a href=2>y</a>\n", "<a href=1>x</a> <a href=2>y</a>\n"},
    {"WordsInTwoElements", "<b>not</b> <i>dyn</i>", "<b>not</b> <i>dyn</i>"},
    {"SpanAndImage", "<span>a</span>\n  <img src=x>\n", "<span>a</span> <img src=x>\n"},
    {"UnknownElementsAreInline", "<my-icon></my-icon> <X-Y>", "<my-icon></my-icon> <X-Y>"},
    {"NamesInAnyCase", "<SPAN>x</SPAN> <A href=x>", "<SPAN>x</SPAN> <A href=x>"},
    // Block-level neighbours: whitespace there is never drawn.
    {"BetweenBlocks", "<div>\n  <p>x</p>\n</div>\n", "<div><p>x</p></div>\n"},
    {"InlineThenBlock", "<b>x</b> <div>y</div> <i>z</i>", "<b>x</b><div>y</div><i>z</i>"},
    {"ListItems", "<ul>\n<li><a>x</a></li>\n<li><a>y</a></li>\n</ul>", "<ul><li><a>x</a></li><li><a>y</a></li></ul>"},
    {"TableParts", "<table> <tr> <td><b>1</b></td> <td>2</td> </tr> </table>",
     "<table><tr><td><b>1</b></td><td>2</td></tr></table>"},
    {"LineBreak", "<b>x</b> <br> <i>y</i>", "<b>x</b><br><i>y</i>"},
    // The head draws nothing; the body begins at its first content.
    {"Head", "<!DOCTYPE html> <html> <head> <title>t</title> <script>s()</script> </head> <body> <b>x</b> <i>y</i>",
     "<!DOCTYPE html><html><head><title>t</title><script>s()</script></head><body><b>x</b> <i>y</i>"},
    {"TextStartsTheBody", "<meta charset=utf-8> <link rel=x> x <b>y</b> <i>z</i>",
     "<meta charset=utf-8><link rel=x> x <b>y</b> <i>z</i>"},
    {"InlineElementStartsTheBody", "<title>t</title> <span>a</span> <span>b</span>",
     "<title>t</title><span>a</span> <span>b</span>"},
    // Text next to tags is never touched; a '>' or '<' of the text is text.
    {"TextNextToTags", "a\n<b>b</b>\nc\n", "a <b>b</b> c\n"},
    {"TextMarkers", "<p>1 > <b>2</b> < 3</p>", "<p>1 > <b>2</b> < 3</p>"},
    {"SpaceInsideAttributeStays", "<a title=\"x > <y\">z</a>", "<a title=\"x > <y\">z</a>"},
};

class SpacingTable : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(SpacingTable, KeepsVisibleSpaces)
{
    const SpacingCase& c = GetParam();
    const KeepSet spacing = KeepSet().With(KeptKind::Spacing);
    EXPECT_EQ(OptimizeTextKeeping(c.before, ActionFlags::all(), spacing, LineEnds::Auto), c.after);
}

INSTANTIATE_TEST_SUITE_P(Pages, SpacingTable, ::testing::ValuesIn(kSpacingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Kept elements are neighbours like any other: the head lasts across them,
// one that cannot stand in a head begins the body, and the space beside one
// goes unless both sides are inline. Kept comments keep their spaces.
TEST(Spacing, WorksAroundKeptRegions)
{
    const KeepSet all = KeepSet::All();
    const ActionFlags five = ActionFlags::all();
    EXPECT_EQ(OptimizeTextKeeping("<head> <style>b{}</style> <link> </head>\n<b>x</b> <b>y</b>", five, all,
                                  LineEnds::Auto),
              "<head><style>b{}</style><link></head><b>x</b> <b>y</b>");
    EXPECT_EQ(OptimizeTextKeeping("<script>a()</script>\n<script>b()</script>", five, all, LineEnds::Auto),
              "<script>a()</script><script>b()</script>");
    EXPECT_EQ(OptimizeTextKeeping("<pre>p</pre>\n<b>x</b> <b>y</b>", five, all, LineEnds::Auto),
              "<pre>p</pre><b>x</b> <b>y</b>");
    EXPECT_EQ(OptimizeTextKeeping("<b>x</b> <code style='white-space:pre'>a  b</code> <script>c()</script> <b>y</b>",
                                  five, all, LineEnds::Auto),
              "<b>x</b> <code style='white-space:pre'>a  b</code> <script>c()</script> <b>y</b>");
    EXPECT_EQ(OptimizeTextKeeping("<b>x</b> <!--noindex--> <b>y</b>", five, all, LineEnds::Auto),
              "<b>x</b> <!--noindex--> <b>y</b>");
    EXPECT_EQ(OptimizeTextKeeping("<textarea>t</textarea> <b>x</b>", ActionFlags::all(),
                                  KeepSet().With(KeptKind::Spacing), LineEnds::Auto),
              "<textarea>t</textarea> <b>x</b>");
}

// A comment the actions leave stands between its neighbours: the space
// beside it goes, as the plain rules take it.
TEST(Spacing, SpaceNextToACommentGoes)
{
    EXPECT_EQ(OptimizeTextKeeping("<b>x</b> <!-- c --> <b>y</b> <b>z</b>", ActionFlags{false, false, false, false, true},
                                  KeepSet().With(KeptKind::Spacing), LineEnds::Auto),
              "<b>x</b><!-- c --><b>y</b> <b>z</b>");
}

// Without the join nothing closes tag gaps, so spacing changes nothing.
TEST(Spacing, OnlyTheJoinTakesSpaces)
{
    const char* page = "<b>x</b>\n  <i>y</i>\n<div> </div>\n";
    ActionFlags noJoin = ActionFlags::all();
    noJoin.Return = false;
    EXPECT_EQ(OptimizeTextKeeping(page, noJoin, KeepSet().With(KeptKind::Spacing), LineEnds::Auto),
              OptimizeTextKeeping(page, noJoin, KeepSet(), LineEnds::Auto));
}

TEST(Spacing, InlineTableFollowsTheRenderingRules)
{
    for (const char* name : {"a", "span", "b", "img", "input", "button", "label", "code", "script", "select", "x-y",
                             "svg", "iframe", "SPAN"})
        EXPECT_TRUE(IsInlineElement(name)) << name;
    for (const char* name : {"div", "p", "li", "table", "td", "tr", "head", "meta", "title", "br", "h1", "ul", "DIV",
                             "section", "option", "html", "body"})
        EXPECT_FALSE(IsInlineElement(name)) << name;
}

} // namespace
} // namespace sveltra::test

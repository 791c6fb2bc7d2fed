// --keep spacing: joining keeps the space between two inline neighbours and
// takes it next to block-level elements, comments and in the page's head.

#include "optimizer/InlineSpacing.h"
#include "optimizer/KeepingRules.h"
#include "FlagNames.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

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
     "<meta charset=utf-8><link rel=x>x <b>y</b> <i>z</i>"},
    // Two elements drawn as nothing, SVG's shapes, and just inside a button.
    // Spaces on both sides of what is drawn as nothing are drawn as one.
    {"ScriptsInARow", "<b>x</b>\n<script>a()</script>\n<template>t</template>\n<b>y</b>",
     "<b>x</b> <script>a()</script><template>t</template><b>y</b>"},
    {"TextAroundAScript", "x <script>a()</script> y <style>b{}</style>z", "x <script>a()</script>y <style>b{}</style>z"},
    {"OnlyNothingBetweenTwoSpaces", "x <i></i> y",
     "x <i></i> y"},
    {"SvgShapes", "<svg> <g> <path d=x/> <text> <tspan>a</tspan> <tspan>b</tspan> </text> </g> </svg>",
     "<svg><g><path d=x/><text><tspan>a</tspan> <tspan>b</tspan> </text></g></svg>"},
    {"InsideAButton", "<button> <span>a</span> </button> <button>\n  ok\n</button>",
     "<button><span>a</span></button> <button>ok</button>"},
    {"InlineElementStartsTheBody", "<title>t</title> <span>a</span> <span>b</span>",
     "<title>t</title><span>a</span> <span>b</span>"},
    // Text next to an inline tag keeps its space; next to a block-level one
    // the space starts or ends a line, where it is not drawn.
    {"TextNextToTags", "a\n<b>b</b>\nc\n", "a <b>b</b> c\n"},
    // A space inside an inline element stays even before a block: the
    // page's style sheet may take that block out of the line (a menu shown
    // on hover), and then the space shows, underlined with a link.
    {"SpaceEndingAnInlineElementStays", "<li><a href=#t>\n  Table of contents\n</a>\n<div class=picker></div></li>",
     "<li><a href=#t>Table of contents </a><div class=picker></div></li>"},
    {"TextNextToBlocks", "<p>\n  Hello,\n  <b>world</b>\n</p>\nafter\n<div>x <br> y</div>",
     "<p>Hello, <b>world</b></p>after<div>x<br>y</div>"},
    // A '>' or '<' of the text is text.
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
              "<b>x</b> <code style='white-space:pre'>a  b</code> <script>c()</script><b>y</b>");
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

// On random pages spacing changes only spaces: every other byte is the plain
// rules' (so nothing moves in or out of a tag), and no result outgrows its page.
TEST(Spacing, TakesOnlySpacesOnRandomPages)
{
    const std::string pieces[] = {" ", " ", "  ", "\n", "\r\n", "\t", "<b>", "</b>", "<div>", "</div>", "<br>",
                                  "<script>x</script>", "<pre> a </pre>", "<!-- c -->", "<!--[if IE]>i<![endif]-->",
                                  "<head>", "<title>t</title>", "<body>", "<button>", "</button>", "<g>", "word",
                                  "<i class=\"a > b\">", "<span style=\"white-space:pre\"> s </span>", "> <", "<"};
    auto withoutSpaces = [](std::string text) {
        std::erase(text, ' ');
        return text;
    };
    std::mt19937 rng(20);
    for (int i = 0; i < 4000; ++i) {
        std::string page;
        for (std::size_t n = rng() % 40; n > 0; --n) page += pieces[rng() % std::size(pieces)];
        for (const KeepSet keep : {KeepSet(), KeepSet::Regions()}) {
            for (const unsigned mask : {16u, 17u, 19u, 31u}) {  // always joined
                const ActionFlags flags = FlagsFromMask(mask);
                const std::string plain = OptimizeTextKeeping(page, flags, keep, LineEnds::Auto);
                const std::string spaced = OptimizeTextKeeping(page, flags, keep.With(KeptKind::Spacing), LineEnds::Auto);
                ASSERT_EQ(Notation(withoutSpaces(spaced)), Notation(withoutSpaces(plain)))
                    << FlagNames(flags) << "\n  page: " << Notation(page);
                ASSERT_LE(spaced.size(), page.size()) << Notation(page);
            }
        }
    }
}

TEST(Spacing, InlineTableFollowsTheRenderingRules)
{
    for (const char* name : {"a", "span", "b", "img", "input", "button", "label", "code", "script", "select", "x-y",
                             "svg", "iframe", "SPAN", "blockquotes", "lineargradients", "g1", "wbr", "\xC3\xA9"})
        EXPECT_TRUE(IsInlineElement(name)) << name;
    for (const char* name : {"div", "p", "li", "table", "td", "tr", "head", "meta", "title", "br", "h1", "ul", "DIV",
                             "section", "option", "html", "body", "blockquote", "FigCaption", "linearGradient",
                             "radialgradient", "plaintext", "colgroup", "g", "h6", "basefont"})
        EXPECT_FALSE(IsInlineElement(name)) << name;
}

} // namespace
} // namespace sveltra::test

// The actions with every kind of region kept, on small pages that show the
// rules at a region's edges.

#include "optimizer/KeepingRules.h"
#include "FlagNames.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace sveltra::test {
namespace {

// One row of the table. The flags are action names joined by commas and read by FlagsFromNames;
// one row gives "" to run with no action named. Both pages are written in the bracket notation,
// with [SP], [TAB], [CR] and [LF] standing for their bytes, so that every blank byte in a row can
// be seen.
struct KeepCase {
    // This also becomes the suffix of the test's name through the name generator at the
    // instantiation below, so it must be unique in the table and may hold only letters, digits and
    // underscores.
    const char* name;
    const char* flags;
    const char* before;
    const char* after;
};

// In every row that has Return, the expected page ends in [SP][CR][LF]; in every other row it ends
// in [CR][LF]. For TagGapNeverClosedAcrossRegion, Return turns "<b>[SP]<i>" into "<b><i>", which
// lie in free text. The blanks around <pre>y</pre> stay, because the region is not a "<" or ">"
// that the rules could join to its neighbour.
const KeepCase kCases[] = {
    {"PreIndentationStays", "Probels,Probels2,Comments,Empty",
     "[SP]<div>[CR][LF][SP][SP]<pre>[LF][SP][SP]a[SP][SP]b[LF][LF][TAB]c</pre>[SP][SP][CR][LF]</div>",
     "<div>[CR][LF]<pre>[CR][LF][SP][SP]a[SP][SP]b[CR][LF][CR][LF][TAB]c</pre>[CR][LF]</div>[CR][LF]"},
    {"JoinKeepsScriptLines", "Probels,Probels2,Comments,Empty,Return",
     "<p>[SP]x[SP]</p>[LF]<script>[LF]var[SP]a[SP]=[SP]1[SP]//[SP]one[LF]f()[LF]</script>[LF]<p>y</p>[LF]",
     "<p>[SP]x[SP]</p>[SP]<script>var[SP]a[SP]=[SP]1[SP]//[SP]one[CR][LF]f()</script>[SP]"
     "<p>y</p>[SP][CR][LF]"},
    // A script's or style sheet's blank edges are lines of the page; its
    // code, from first to last byte, stays as it is.
    {"CodeEdgesTrimmedAndEmptied", "Probels,Empty",
     "<script>[SP][LF][LF][TAB][SP]a();[SP][LF][SP][SP]b();[SP][LF][SP][LF][SP][SP]</script>"
     "<style[SP]media=x>[CR][LF][CR][LF][SP]p{}[CR][LF][SP]</style>",
     "<script>[CR][LF]a();[SP][CR][LF][SP][SP]b();[CR][LF]</script><style[SP]media=x>[CR][LF]p{}[CR][LF]</style>[CR][LF]"},
    {"CodeEdgesUntrimmedKeepTheirBlanks", "Empty", "<script>[SP][LF][SP][LF][SP]a()[SP][LF][SP][LF][SP]</script>",
     "<script>[SP][CR][LF][SP]a()[SP][CR][LF][SP]</script>[CR][LF]"},
    {"CodeEdgesWithoutLineEndsStay", "Probels,Probels2,Empty,Return", "<script>[SP][SP]a()[SP]</script>",
     "<script>[SP][SP]a()[SP]</script>[SP][CR][LF]"},
    {"BlankScriptJoinedToNothing", "Probels,Return", "<script>[LF][SP][LF]</script><style>[SP][LF]</style>",
     "<script></script><style></style>[SP][CR][LF]"},
    {"CodeThatNeedsItsLineStartKeepsOne", "Probels,Empty,Return",
     "<script>[LF][LF]#!x[LF]</script><script>[LF]-->[SP]c[LF]</script>",
     "<script>[CR][LF]#!x</script><script>[CR][LF]-->[SP]c</script>[SP][CR][LF]"},
    {"CodeEndingInBackslashKeepsItsEnd", "Probels,Empty,Return", "<style>[LF]a{content:\"x\\[LF][SP]</style>",
     "<style>[CR][LF]a{content:\"x\\[CR][LF][SP]</style>[SP][CR][LF]"},
    {"EdgesOfOtherScriptTypesStay", "Probels,Empty,Return",
     "<script[SP]type=text/template>[LF][SP]<b>[LF]</script><script[SP]type=\"text/javascript;[SP]x\">[LF]a[LF]</script>"
     "<script[SP]language=vbscript>[LF]a[LF]</script><style[SP]type=text/less>[LF]a[LF]</style>"
     "<script[SP]type=\"[SP]Application/JSON\"[SP]type=x>[LF]{}[LF]</script><script[SP]language=JavaScript1.2>[LF]a[LF]</script>",
     "<script[SP]type=text/template>[CR][LF][SP]<b>[CR][LF]</script><script[SP]type=\"text/javascript;[SP]x\">[CR][LF]a[CR][LF]"
     "</script><script[SP]language=vbscript>[CR][LF]a[CR][LF]</script><style[SP]type=text/less>[CR][LF]a[CR][LF]</style>"
     "<script[SP]type=\"[SP]Application/JSON\"[SP]type=x>{}</script><script[SP]language=JavaScript1.2>a</script>[SP][CR][LF]"},
    {"UnclosedScriptKeepsItsEdges", "Probels,Empty", "<script>[LF][SP][LF]a[SP][LF][SP]",
     "<script>[CR][LF][SP][CR][LF]a[SP][CR][LF][SP][CR][LF]"},
    {"KeptCommentsStay", "Comments",
     "<!--[if[SP]IE]>x<![endif]--><!--[SP]gone[SP]--><!--#include[SP]file=a[SP]--><!--noindex-->b<!--/noindex-->",
     "<!--[if[SP]IE]>x<![endif]--><!--#include[SP]file=a[SP]--><!--noindex-->b<!--/noindex-->[CR][LF]"},
    {"CommentInsidePreStays", "Comments", "<pre><!--[SP]c[SP]--></pre><!--[SP]d[SP]-->",
     "<pre><!--[SP]c[SP]--></pre>[CR][LF]"},
    {"ScriptInCommentKeepsBody", "Comments", "<script><!--[LF]f()[LF]//--></script>",
     "<script><!--[CR][LF]f()[CR][LF]//--></script>[CR][LF]"},
    {"CommentNeverSpansRegion", "Comments", "<a[SP]t=\"<!--\">a<pre>x</pre>-->b<!--c-->d",
     "<a[SP]t=\"<!--\">a<pre>x</pre>-->bd[CR][LF]"},
    {"LineWithRegionIsNotEmpty", "Probels,Comments,Empty",
     "a[CR][LF][SP][SP][CR][LF]<pre></pre><!--c-->[CR][LF][CR][LF]<!--c--><pre>[LF][LF]</pre>[CR][LF]b",
     "a[CR][LF]<pre></pre>[CR][LF]<pre>[CR][LF][CR][LF]</pre>[CR][LF]b[CR][LF]"},
    {"LineEmptiedAfterRegionGoes", "Probels,Comments,Empty", "<pre>x</pre>[CR][LF]<!--c-->[CR][LF]b",
     "<pre>x</pre>[CR][LF]b[CR][LF]"},
    {"SpacesNeverJoinAcrossRegion", "Probels,Probels2", "a[SP][SP]<pre>[SP]x[SP]</pre>[TAB][SP]b[SP]",
     "a[SP]<pre>[SP]x[SP]</pre>[SP]b[CR][LF]"},
    {"TagGapNeverClosedAcrossRegion", "Return", "<b>[SP]<i>x</i>[SP]<pre>y</pre>[SP]<i>",
     "<b><i>x</i>[SP]<pre>y</pre>[SP]<i>[SP][CR][LF]"},
    {"LineEndsInRegionBecomeCrLf", "", "<pre>a[LF]b[CR]c[LF][CR]d[CR][CR][LF]e</pre>",
     "<pre>a[CR][LF]b[CR][LF]c[CR][LF][CR][LF]d[CR][LF][CR][LF]e</pre>[CR][LF]"},
    {"OpenRegionKeepsItsLines", "Probels,Probels2,Comments,Empty", "<p>[CR][LF]<pre>[LF][SP][SP]x[SP][SP][LF][LF]",
     "<p>[CR][LF]<pre>[CR][LF][SP][SP]x[SP][SP][CR][LF][CR][LF]"},
    {"OpenRegionJoined", "Probels,Probels2,Comments,Empty,Return", "<pre>[LF]x[LF]", "<pre>[CR][LF]x[SP][CR][LF]"},
    {"RegionsAtStartAndEnd", "Probels,Empty", "<pre>[SP]</pre>[SP][SP][CR][LF][CR][LF][SP][SP]<pre>[SP]</pre>",
     "<pre>[SP]</pre>[CR][LF]<pre>[SP]</pre>[CR][LF]"},
    {"UntrimmedAroundRegion", "Empty", "[SP][SP]<pre>a</pre>[SP][CR][LF][SP][CR][LF]",
     "[SP][SP]<pre>a</pre>[SP][CR][LF]"},
    {"OnlyARegion", "Return", "<pre>a</pre>", "<pre>a</pre>[SP][CR][LF]"},
    {"StyledWhiteSpaceStays", "Probels,Probels2,Comments,Empty",
     "<style>.c{white-space:pre}</style>[LF][SP]<p>[SP][SP]x</p>[LF]<div[SP]class=c>[LF][SP][SP]a[SP][SP]b[LF]</div>[LF]",
     "<style>.c{white-space:pre}</style>[CR][LF]<p>[SP]x</p>[CR][LF]<div[SP]class=c>[CR][LF][SP][SP]a[SP][SP]b[CR][LF]"
     "</div>[CR][LF]"},
};

// The row as written, its bytes in the bracket notation, not gtest's dump of the struct.
void PrintTo(const KeepCase& row, std::ostream* out)
{
    *out << row.name << " [" << row.flags << "] " << row.before << " -> " << row.after;
}

// Each row of kCases becomes one test of this suite.
class KeepingRulesTable : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeepingRulesTable, KeepsEveryRegion)
{
    // The row is held by reference into the static table, so it stays valid for the whole test.
    const KeepCase& row = GetParam();
    // Every kind of region is kept through KeepSet::Regions(). Both sides are compared in the
    // bracket notation, so a failure shows the two pages with their blanks named, not as raw
    // bytes.
    EXPECT_EQ(Notation(OptimizeBytesKeeping(Bytes(row.before), FlagsFromNames(row.flags), KeepSet::Regions())),
              Notation(Bytes(row.after)));
}

// A file with a UTF-16 mark keeps its regions in its own encoding.
TEST(OptimizeTextKeeping, WideFileKeepsItsRegions)
{
    // Builds UTF-16 little-endian text from ASCII: the mark FF FE, then each character followed by
    // a zero byte, so "a\n" becomes 61 00 0A 00.
    auto utf16le = [](std::string_view ascii) {
        std::string wide = "\xFF\xFE";
        // This is a two-character string, not a one-character string of the code c: the braces
        // pick the initializer-list constructor.
        for (char c : ascii) wide += std::string{c, '\0'};
        return wide;
    };
    // The expected text is widened the same way. The pre keeps its two spaces, and its LF becomes
    // CR LF in the wide form. The blanks around it and around b are reduced as they would be in a
    // narrow file.
    EXPECT_EQ(Notation(OptimizeTextKeeping(utf16le("  <pre>  a\n</pre>  b  "), ActionFlags{}, KeepSet::All())),
              Notation(utf16le("<pre>  a\r\n</pre> b\r\n")));
}

// gtest requires test names to be unique and made only of letters, digits and underscores, so the
// row names serve directly as those names.
INSTANTIATE_TEST_SUITE_P(Pages, KeepingRulesTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace sveltra::test

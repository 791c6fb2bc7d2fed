// Finding kept regions on small pages: each kind, letter case, nesting,
// regions left open, markup hidden in comments, attributes and raw text.

#include "optimizer/KeptRegions.h"
#include "optimizer/SheetAddress.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace sveltra {

// Found and expected regions print as offsets, not as the bytes of the struct.
void PrintTo(const KeptRegion& region, std::ostream* out) { *out << "[" << region.begin << ", " << region.end << ")"; }

namespace test {
namespace {

// The marks are matched and skipped by their whole byte length (kOpen.size()), so a mark that
// takes several bytes in the source's encoding is never split.
constexpr std::string_view kOpen = "«";
constexpr std::string_view kClose = "»";

// The page without its marks, and the regions the marks enclose.
std::pair<std::string, std::vector<KeptRegion>> Unmark(std::string_view marked)
{
    // Holds the page as it is rebuilt without the marks; its current length is the offset that the
    // next mark records.
    std::string page;
    std::vector<KeptRegion> regions;
    // The index moves by a mark's full size or by one byte, so each byte of the marked text is
    // looked at once.
    for (std::size_t i = 0; i < marked.size();) {
        if (marked.substr(i, kOpen.size()) == kOpen) {
            // An opening mark starts an empty region at the current end of the page, so
            // "a«<pre>x</pre>»b" opens its region at offset 1.
            regions.push_back({page.size(), page.size()});
            i += kOpen.size();
        } else if (marked.substr(i, kClose.size()) == kClose) {
            // A closing mark ends the region pushed last. Each » must therefore follow a «, and
            // marks are meant in pairs, not nested. In the example above, the region ends at 13,
            // after the 12 bytes of "<pre>x</pre>".
            regions.back().end = page.size();
            i += kClose.size();
        } else {
            page += marked[i++];
        }
    }
    return {page, regions};
}

// This builds a set that holds the single kind given.
KeepSet Only(KeptKind kind) { return KeepSet().With(kind); }

// One row of the region table: the kinds to keep, and the page with its expected regions marked.
struct RegionCase {
    const char* name;
    KeepSet keep;
    const char* marked;  // the page, each expected region between « and »
};

// Each row passes when the regions found equal the marked ones, in order and byte for byte. A
// region left open ends before the page's last line end. In OpenPre the region runs from <pre> to
// the y, and the final CR LF stays outside it.
const RegionCase kCases[] = {
    // Each kind.
    {"Pre", KeepSet::All(), "a«<pre> x\n y </pre>»b"},
    {"Textarea", KeepSet::All(), "«<textarea name=t>\n  a</textarea>»"},
    {"Script", KeepSet::All(), "<p>«<script>if (a<b) x()</script>»</p>"},
    {"Style", KeepSet::All(), "«<style>p > b { }</style>»"},
    {"Conditional", KeepSet::All(), "«<!--[if lt IE 9]><script src=x></script><![endif]-->»<p>"},
    {"ConditionalShownToOthers", KeepSet::All(), "«<!--[if !IE]><!-->»<p>x</p>«<!--<![endif]-->»"},
    {"Ssi", KeepSet::All(), "a«<!--#include virtual=\"/menu.html\" -->»b«<!--#echo var=\"X\"-->»"},
    {"Noindex", KeepSet::All(), "«<!--noindex-->»<p>ad</p>«<!--/noindex-->»"},
    {"OrdinaryCommentIsNoRegion", KeepSet::All(), "<!-- noindex --><!--[endif]--><!-- #x -->"},
    // Letter case of names.
    {"NamesInAnyCase", KeepSet::All(),
     "«<PRE>a</Pre >»«<ScRiPt>b</SCRIPT\n>»«<!--[IF IE]>c<![ENDIF]-->»«<!--NoIndex-->»"},
    {"NameMustEndThere", KeepSet::All(), "<prefix>a</prefix><pre-x><scripts>b«<pre/>c</pre>»"},
    {"EndTagMustEndTheName", KeepSet::All(), "«<script>a</scripts>b</script>»"},
    // Only the kinds asked for; the others still hide what is inside them.
    {"OnlyScript", Only(KeptKind::Script), "<pre> a </pre>«<script>x</script>»<!--#x-->"},
    {"OnlyPreNotInsideScript", Only(KeptKind::Pre), "<script>'<pre>'</script>«<pre>x</pre>»"},
    {"OnlyNoindex", Only(KeptKind::Noindex), "<!--[if IE]>x<![endif]-->«<!--noindex-->»"},
    // Nesting.
    {"NestedPre", KeepSet::All(), "«<pre>a<pre>b</pre>c</pre>»d</pre>"},
    {"ScriptInsidePre", KeepSet::All(), "«<pre><script>'</pre>'</script>x</pre>»y"},
    {"ScriptInsidePreKeptAlone", Only(KeptKind::Script), "<pre>«<script>'</pre>'</script>»x</pre>"},
    {"PreInsideTextarea", KeepSet::All(), "«<textarea><pre></textarea>»x</pre>"},
    {"ScriptInsideConditional", KeepSet::All(), "«<!--[if IE]><script>a</script><![endif]-->»"},
    // Left open: to the end, less the last line end.
    {"OpenPre", KeepSet::All(), "a\r\n«<pre>\r\n  x\r\n\r\n  y»\r\n"},
    {"OpenScript", KeepSet::All(), "«<script>var a;»\n"},
    {"OpenConditional", KeepSet::All(), "«<!--[if IE]> x\r\n»\r"},
    {"OpenStartTag", KeepSet::All(), "a «<pre class=\"x>\ny»"},
    {"OpenNestedPre", KeepSet::All(), "«<pre><pre>a</pre>»"},
    // Regions inside comments, and comments inside regions.
    {"PreInsideComment", KeepSet::All(), "<!-- <pre> --> x </pre>"},
    {"OpenCommentHidesAll", KeepSet::All(), "<!-- <pre>x</pre>"},
    {"CommentEndsAtBangCloser", KeepSet::All(), "<!-- a --!>«<pre>x</pre>»"},
    {"ShortComments", KeepSet::All(), "<!--><!--->«<pre>x</pre>»"},
    {"CommentInsidePre", KeepSet::All(), "«<pre><!-- </pre> --></pre>»"},
    {"CommentOpenerInsideScript", KeepSet::All(), "«<script><!-- a</script>»<p>«<!--#x-->»"},
    {"ScriptDoublyEscaped", KeepSet::All(), "«<script><!--<script>x</script>y--></script>»z"},
    {"ScriptEscapeClosedAtOnce", KeepSet::All(), "«<script><!--><script></script>»x"},
    // Markup that starts nothing.
    {"TagInAttribute", KeepSet::All(), "<a title=\"<pre>\" alt='<!--#x-->'>«<pre>»"},
    {"GreaterThanInAttribute", KeepSet::All(), "<img alt=\"a>b\" src=x>«<pre>a</pre>»"},
    {"QuoteInsideName", KeepSet::All(), "<a b\"c>«<pre>a</pre>»\""},
    {"EndTagWithAttributes", KeepSet::All(), "«<script>a</script x=\">\">»b"},
    {"RawTextHides", KeepSet::All(), "<title><pre></title><xmp><!--#x--></xmp><noscript><pre></noscript>"},
    {"Plaintext", KeepSet::All(), "<plaintext></plaintext><pre>"},
    {"DeclarationsAndBogus", KeepSet::All(), "<!DOCTYPE html><?xml x?></ pre><</>«<pre>»"},
    // Elements whose whitespace the page's own styles keep, kept as a <pre>.
    {"WhiteSpaceByAttribute", Only(KeptKind::Pre),
     "<div>«<div style=\"color: red; white-space: pre-wrap\">a <div>b</div>  c</div>»</div>"
     "«<span STYLE='WHITE-SPACE:PRE !important'>x</span>»<span style=\"white-space: normal\">y</span>"},
    {"WhiteSpaceByClass", Only(KeptKind::Pre),
     "<style>.code, .x .listing { white-space: pre-line} .wide { white-space: nowrap }</style>"
     "«<td class=\"a code\">1</td>»<p class=\"wide codes\">2</p>«<div class=listing>3</div>»"},
    {"WhiteSpaceById", Only(KeptKind::Pre),
     "<style>/* { white-space: pre } */ #out{white-space:break-spaces}</style><b id=in>a</b>«<b id=\"out\">b</b>»"},
    {"WhiteSpaceByTag", Only(KeptKind::Pre),
     "<style>@media screen { CODE { white-space-collapse: preserve } } @font-face { x { white-space: pre } }</style>"
     "«<code>a</code>»<x>b</x>"},
    {"WhiteSpaceCompoundNeedsEveryPart", Only(KeptKind::Pre),
     "<style>div.poem#p { white-space: pre }</style><div class=poem>a</div><p class=poem id=p>b</p>"
     "«<div id=p class=\"poem x\">c</div>»"},
    {"WhiteSpaceNotFromBeforeOrAttributesAlone", Only(KeptKind::Pre),
     "<style>q::before, [lang] { white-space: pre }</style><q lang=x>a</q>"},
    {"WhiteSpaceRuleSeenAfterItsStyle", Only(KeptKind::Pre),
     "<i class=k>a</i><style>.k { white-space: pre }</style>«<i class=k>b</i>»"},
    {"WhiteSpaceElementsNestAndVoidOnesAreNot", Only(KeptKind::Pre),
     "<style>span, img { white-space: pre }</style><img src=x>«<span>a<span>b</span>c</span>»d"},
    {"WhiteSpaceOnARawTextElement", Only(KeptKind::Pre), "<style>title { white-space: pre }</style>«<title>a  b</title>»"},
    {"WhiteSpaceOnlyWithPre", Only(KeptKind::Script), "<b style=\"white-space: pre\">a</b>"},
    // At the very start and end.
    {"WholeFile", KeepSet::All(), "«<pre>\r\n</pre>»"},
    {"NothingKept", KeepSet(), "<pre>a</pre><script>b</script>"},
};

// The row with its page in the bracket notation, the marks left as they are.
void PrintTo(const RegionCase& row, std::ostream* out)
{
    // The names are taken by the kind's number through the cast below, so their order must follow
    // the values of KeptKind; there are seven, one for each kind.
    static const char* const kNames[] = {"pre", "textarea", "script", "style", "conditional", "ssi", "noindex"};
    *out << row.name << " keep {";
    // The separator is empty before the first name and a comma before each later one, so a set of
    // two prints as "pre,script".
    const char* separator = "";
    for (unsigned kind = 0; kind < std::size(kNames); ++kind) {
        if (row.keep.Has(static_cast<KeptKind>(kind))) {
            *out << separator << kNames[kind];
            separator = ",";
        }
    }
    *out << "} ";
    // The marks are printed as themselves, while the text between them goes through Notation. For
    // "a«b»", this prints Notation("a"), then «, then Notation("b"), then ».
    std::string_view marked = row.marked;
    // This picks the earlier of the two kinds of mark. When neither is left, both finds give npos,
    // the minimum is npos, and the loop ends. The tail is then printed after the loop.
    for (std::size_t mark; (mark = std::min(marked.find(kOpen), marked.find(kClose))) != std::string_view::npos;) {
        // This tells which mark was found, so that exactly its length is dropped from the view.
        const std::string_view sign = marked.substr(mark).starts_with(kOpen) ? kOpen : kClose;
        *out << Notation(marked.substr(0, mark)) << sign;
        marked.remove_prefix(mark + sign.size());
    }
    *out << Notation(marked);
}

// Two tests run on each row of kCases: one through FindKeptRegions and one through stepping with
// the finder.
class KeptRegionTable : public ::testing::TestWithParam<RegionCase> {};

TEST_P(KeptRegionTable, FindsTheMarkedRegions)
{
    // The reference binds to the temporary pair that Unmark returns, which keeps the pair alive
    // until the end of the test.
    const auto& [page, expected] = Unmark(GetParam().marked);
    const std::vector<KeptRegion> found = FindKeptRegions(page, GetParam().keep);
    std::string shown;
    // This is shown only on failure: each region found, printed in the notation and bracketed by
    // the marks, so it can be set beside the row's marked page.
    for (const KeptRegion& r : found) shown += "«" + Notation(page.substr(r.begin, r.end - r.begin)) + "» ";
    EXPECT_EQ(found, expected) << "found: " << shown;
}

// Stepping gives every token the tokenizer gives, in order, and at each the
// region Next() would give there: the walks that take both tokenize once.
TEST_P(KeptRegionTable, StepsAreTheTokensWithTheirRegions)
{
    const auto& [page, expected] = Unmark(GetParam().marked);
    // The finder and a separate tokenizer walk the same page side by side; each step of the finder
    // must be the tokenizer's next token.
    KeptRegionFinder finder(page, GetParam().keep);
    HtmlTokenizer tokens(page);
    std::vector<KeptRegion> regions;
    // This loop runs until the finder has no further step. Each pass takes exactly one token from
    // the tokenizer.
    for (auto step = finder.NextStep(); step; step = finder.NextStep()) {
        const HtmlToken token = tokens.Next();
        // ASSERT stops the test here if the finder gives more steps than the tokenizer has tokens,
        // since reading past the end would make the comparisons meaningless.
        ASSERT_NE(token.kind, HtmlToken::Kind::End);
        EXPECT_EQ(step->token.begin, token.begin);
        EXPECT_EQ(step->token.end, token.end);
        EXPECT_EQ(step->token.kind, token.kind);
        // A step that carries a region must begin it at that token's start. The regions gathered
        // across all steps must then equal what FindKeptRegions finds.
        if (step->region) {
            EXPECT_EQ(step->region->begin, token.begin);
            regions.push_back(*step->region);
        }
    }
    // This checks that the tokenizer is also finished, so the two walks have the same number of
    // tokens and neither walk leaves any token out.
    EXPECT_EQ(tokens.Next().kind, HtmlToken::Kind::End);
    EXPECT_EQ(regions, expected);
}

// The suite's tests are named after the rows, as in the table of the rules.
INSTANTIATE_TEST_SUITE_P(Pages, KeptRegionTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Sheets by address, each with the selectors of its rules that keep
// whitespace; every address asked for is remembered.
class FakeSheets : public LinkedSheets {
public:
    // Every address is recorded before it is looked up, even one the fake does not know. This lets
    // a row show that an unread sheet was still asked for.
    std::shared_ptr<const SheetSelectors> Selectors(std::string_view address) const override
    {
        asked.emplace_back(address);
        // Only two sheets exist. pre.css keeps whitespace for .w and code, and imported.css keeps
        // it for #out. Every other address gives null, which the finder takes as a sheet that is
        // absent.
        if (address == "pre.css") return std::make_shared<SheetSelectors>(SheetSelectors{".w", "code"});
        if (address == "imported.css") return std::make_shared<SheetSelectors>(SheetSelectors{"#out"});
        return nullptr;
    }
    // This is mutable because Selectors is a const override, yet it must still note each address
    // it is asked for.
    mutable std::vector<std::string> asked;
};

struct SheetCase {
    const char* name;
    const char* marked;  // the page, each expected region between « and »
    // The addresses are joined in the order they were asked, each followed by ';'. An empty string
    // means no sheet was asked for.
    const char* asked;   // the addresses asked for, each followed by ';'
};

// In FirstBaseLeadsTheLinksAndImportsAfterIt, a.css comes before any base, so it stays "a.css".
// The first base is trimmed to "site/docs/page.html?x", which resolves "b.css" to
// "site/docs/b.css". The second base is ignored, and "/c.css" stays rooted.
const SheetCase kSheetCases[] = {
    {"LinkedRulesCountFromTheLinkOn",
     "<div class=w>a</div><link rel=stylesheet href=pre.css>«<div class='x w'>a\n b</div>» «<code>c</code>»",
     "pre.css;"},
    {"RelIsAListOfWordsInAnyCase", "<link href=' pre.css ' REL=\"Icon StyleSheet\">«<code>c</code>»", "pre.css;"},
    {"AlternateSheetIsNotApplied", "<link rel='alternate stylesheet' href=pre.css><code>c</code>", ""},
    {"OtherRelOrNoHrefAsksNothing", "<link rel=icon href=pre.css><link rel=stylesheet><code>c</code>", ""},
    {"UnreadSheetCountsAsAbsent", "<link rel=stylesheet href=missing.css><code>c</code>", "missing.css;"},
    {"LinkInCommentOrScriptIsNoLink",
     "<!-- <link rel=stylesheet href=pre.css> --><script>'<link rel=stylesheet href=pre.css>'</script><code>c</code>", ""},
    {"ImportInAStyleBlockComesBeforeItsRules",
     "«<style>@import url(\"imported.css\") screen; p { color: red }</style>»«<p id=out>x</p>»", "imported.css;"},
    {"LinkInsideAKeptElementCountsAfterIt",
     "«<pre><link rel=stylesheet href=pre.css></pre>»«<code>c</code>»", "pre.css;"},
    {"FirstBaseLeadsTheLinksAndImportsAfterIt",
     "<link rel=stylesheet href=a.css><base href=' site/docs/page.html?x '><base href=other/>"
     "<link rel=stylesheet href=b.css>«<style>@import '/c.css';</style>»",
     "a.css;site/docs/b.css;/c.css;"},
    {"BaseWithoutHrefIsNoBase", "<base target=_top><base href=s/><link rel=stylesheet href=b.css>", "s/b.css;"},
    {"BaseOnAnotherSiteTakesTheSheetsThere",
     "<base href=https://example.com/docs/><link rel=stylesheet href=pre.css><link rel=stylesheet href=/root.css>"
     "<code>c</code>",
     "https://example.com/docs/pre.css;https://example.com/root.css;"},
};

class LinkedSheetTable : public ::testing::TestWithParam<SheetCase> {};

TEST_P(LinkedSheetTable, FindsTheMarkedRegions)
{
    const auto& [page, expected] = Unmark(GetParam().marked);
    FakeSheets sheets;
    // Pre is kept so that whitespace rules are heeded and sheets are asked for. Style is kept so
    // that a style block is itself a marked region, as in ImportInAStyleBlockComesBeforeItsRules.
    const KeepSet keep = KeepSet().With(KeptKind::Pre).With(KeptKind::Style);
    const std::vector<KeptRegion> found = FindKeptRegions(page, keep, &sheets);
    std::string shown, asked;
    for (const KeptRegion& r : found) shown += "«" + Notation(page.substr(r.begin, r.end - r.begin)) + "» ";
    // The order of the addresses counts, so a sheet asked for twice, or asked out of order, fails
    // the row.
    for (const std::string& address : sheets.asked) asked += address + ";";
    EXPECT_EQ(found, expected) << "found: " << shown;
    EXPECT_EQ(asked, GetParam().asked);
}

INSTANTIATE_TEST_SUITE_P(Pages, LinkedSheetTable, ::testing::ValuesIn(kSheetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A sheet's address as the page's base makes it: what may be a file of the
// site stays one, what the base puts on another site goes there.
TEST(LinkedSheets, AddressFromTheBase)
{
    // Each case is a base as a page's base element writes it, a sheet's address, and the address
    // that AddressFromBase must make of the two.
    const struct {
        const char* base;
        const char* address;
        const char* expected;
    } cases[] = {
        {"", "a.css", "a.css"},
        {"docs/", "a.css", "docs/a.css"},
        {"docs/page.html#top", "../a.css", "docs/../a.css"},
        {"page.html", "a.css", "a.css"},
        {"/static/", "css/a.css", "/static/css/a.css"},
        {"docs/", "/a.css", "/a.css"},
        {"docs/", "https://cdn.example.com/a.css", "https://cdn.example.com/a.css"},
        {"docs/", "//cdn.example.com/a.css", "//cdn.example.com/a.css"},
        {"https://example.com/docs/i.html?q=/x/", "a.css", "https://example.com/docs/a.css"},
        {"https://example.com/docs/", "/a.css", "https://example.com/a.css"},
        {"//example.com/docs/", "/a.css", "//example.com/a.css"},
        {"file:page", "a.css", "file:page/a.css"},
    };
    // The cases show how the base is applied. Everything after its last '/' is dropped, so
    // "page.html" adds nothing, and "docs/page.html#top" with "../a.css" gives "docs/../a.css",
    // with the dot segment left in. A '/' in the query "?q=/x/" does not count. A rooted address
    // keeps only the base's site.
    for (const auto& c : cases) EXPECT_EQ(AddressFromBase(c.base, c.address), c.expected) << c.base << " + " << c.address;
}

// The addresses of @import rules, in order, whatever way they are written;
// an @import inside a block or a comment, or one without its ';', is none.
TEST(LinkedSheets, ImportAddressesAsTheSheetWritesThem)
{
    // Each CSS text is paired with the addresses its @import rules name, in the order they appear
    // in the text.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"@import 'a.css';@import \"b.css\" print;", {"a.css", "b.css"}},
        {"@IMPORT url( c.css ) screen and (min-width: 1px);\n@import url('d e.css');", {"c.css", "d e.css"}},
        {"/* @import 'no.css'; */ @import url(x.css);", {"x.css"}},
        {"@media print { @import 'inner.css'; } p { }", {}},
        {"@import 'unended.css'", {}},
    };
    // The expected list is printed after the failing CSS text, so the case that broke can be
    // found.
    for (const auto& [css, addresses] : cases) EXPECT_EQ(ImportAddresses(css), addresses) << css;
}

// Without pre kept, no sheet is asked for: nothing would heed it.
TEST(LinkedSheets, AskedOnlyWhenPreIsKept)
{
    // This is a fresh fake for this test alone, so its list of addresses starts empty.
    FakeSheets sheets;
    // Only Script is kept. The <code> element would be kept as a pre only if whitespace rules were
    // read, so nothing is found.
    EXPECT_TRUE(FindKeptRegions("<link rel=stylesheet href=pre.css><code>c</code>", KeepSet().With(KeptKind::Script),
                                &sheets)
                    .empty());
    // The link to pre.css was never followed: the fake was asked for no address at all.
    EXPECT_TRUE(sheets.asked.empty());
}

} // namespace
} // namespace test
} // namespace sveltra

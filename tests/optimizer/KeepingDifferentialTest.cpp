// Random pages built from kept regions and free text. The result must be
// what the literal rules make of the free text with one opaque byte standing
// in for each region, that byte then replaced by the region unchanged (its
// line ends written as CR LF), but for the blank edges of a closed script or
// style sheet, which are shaped as lines. The opaque byte is not blank and no
// part of a marker; comment removal, like the real rules, never reaches
// across it.

#include "optimizer/KeepingInPieces.h"
#include "optimizer/KeepingRules.h"
#include "optimizer/KeptRegions.h"
#include "LiteralOptimizer.h"
#include "TextInput.h"
#include "FlagNames.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace sveltra::test {
namespace {

using literal::Lines;

constexpr char kStandIn = '\x7F';  // never in the generated free text

// The literal comment loop on one stretch of text.
std::string RemoveCommentsLiterally(std::string t)
{
    for (;;) {
        const std::size_t p = t.find("<!--");
        if (p == std::string::npos) return t;
        const std::size_t q = t.find("-->", p + 2);
        if (q == std::string::npos) return t;
        t.erase(p, q + 3 - p);
    }
}

// The steps as the rules read them, on text whose regions are stand-ins.
std::string LiteralRulesAround(const std::string& text, ActionFlags flags)
{
    Lines work = literal::Split(text);
    if (flags.Probels)
        for (std::string& line : work) line = literal::TrimmedForm(line);
    if (flags.Probels2) {
        std::string t = literal::ReplStr(literal::Join(work), "\t", " ");
        while (t.find("  ") != std::string::npos) t = literal::ReplStr(t, "  ", " ");
        work = literal::Split(t);
    }
    if (flags.Comments) {
        const std::string t = literal::Join(work);
        std::string result;
        std::size_t from = 0;
        for (std::size_t at; (at = t.find(kStandIn, from)) != std::string::npos; from = at + 1)
            result += RemoveCommentsLiterally(t.substr(from, at - from)) + kStandIn;
        work = literal::Split(result + RemoveCommentsLiterally(t.substr(from)));
    }
    if (flags.Empty) {
        std::erase_if(work, [&](const std::string& line) {
            return flags.Probels ? line.empty() : literal::TrimmedForm(line).empty();
        });
    }
    if (flags.Return) work = literal::Split(literal::ReplStr(literal::ReplStr(literal::Join(work), "\r\n", " "), "> <", "><"));
    return literal::Join(work);
}

std::string LineEndsAsCrLf(const std::string& region)
{
    std::string t = literal::ReplStr(region, "\r\n", "\n");
    t = literal::ReplStr(t, "\r", "\n");
    return literal::ReplStr(t, "\n", "\r\n");
}

struct Page {
    std::string bytes;
    std::string withStandIns;
    std::vector<std::string> regions;
    std::vector<KeptRegion> spans;
    // Each region's start tag when it is a closed script of JavaScript or a
    // CSS style sheet, whose blank edges the actions shape; else empty.
    std::vector<std::string> codeOpeners;
};

// Every part of `edge` between its line ends (CR LF, lone CR, lone LF),
// the last one too.
std::vector<std::string> EdgeParts(const std::string& edge)
{
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < edge.size(); ++i) {
        if (edge[i] != '\r' && edge[i] != '\n') {
            parts.back() += edge[i];
            continue;
        }
        if (edge[i] == '\r' && i + 1 < edge.size() && edge[i + 1] == '\n') ++i;
        parts.emplace_back();
    }
    return parts;
}

// The edge as lines: trim empties them, empty keeps the first and the last,
// join writes no line end between them (or one, with `keepOne`).
std::string ShapedEdge(const std::string& edge, ActionFlags flags, bool keepOne)
{
    std::vector<std::string> parts = EdgeParts(edge);
    if (parts.size() == 1) return edge;
    if (flags.Probels)
        for (std::string& part : parts) part.clear();
    if (flags.Empty) parts = {parts.front(), parts.back()};
    const std::size_t ends = flags.Return ? (keepOne ? 1 : 0) : parts.size() - 1;
    std::string shaped = parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i) shaped += (i <= ends ? "\r\n" : "") + parts[i];
    return shaped;
}

// A script's or style sheet's text with its blank edges shaped; the code
// between them, and code that ends with a backslash, as it is.
std::string WithShapedEdges(const std::string& region, const std::string& opener, ActionFlags flags)
{
    const std::size_t closer = region.rfind("</");
    const std::string inner = region.substr(opener.size(), closer - opener.size());
    const std::string blanks = " \t\f\r\n";
    const std::size_t first = inner.find_first_not_of(blanks);
    if (first == std::string::npos)
        return opener + ShapedEdge(inner, flags, false) + region.substr(closer);
    const std::size_t last = inner.find_last_not_of(blanks);
    if (inner[last] == '\\') return region;
    const bool keepOne = inner[first] == '#' || inner[first] == '-';
    return opener + ShapedEdge(inner.substr(0, first), flags, keepOne) + inner.substr(first, last + 1 - first) +
           ShapedEdge(inner.substr(last + 1), flags, false) + region.substr(closer);
}

// Free text that leaves a browser's tokenizer where it found it: blanks and
// line ends of every kind, words, whole tags and comments, stray markers,
// and markup that hides a region's start in an attribute, comment or title.
const char* const kFree[] = {
    " ", " ", "  ", "\t", "\r", "\n", "\r\n", "\r\n", "\n\r", "\xA0", "\x0B", "a", "bc", "word",
    "<p>", "</div>", "> <b>", "><p>", ">", "< ", "-->", "<!-- c -->", "<!---->", "<!-->", "<!-- a --!>",
    "<b class=\"x\">", "<a t=\"<!--\">", "<a t='-->'>", "<a t='<pre>'>", "</pre>", "<pref>", "<!-- <pre> -->",
    "<!DOCTYPE html>", "<title><pre></title>", "<br/>", "<!-- open",
};

struct Kind {
    KeptKind kind;
    std::vector<std::string> opens, inner, closes;
};

// For each kind: how a region opens, what may stand inside it without
// closing it, and how it closes.
const std::vector<Kind>& Kinds()
{
    static const std::vector<std::string> kBlanks = {" ", "  ", "\t", "\r", "\n", "\r\n", "\n\r", "x", "a b", "> <i>"};
    auto with = [](std::vector<std::string> more) {
        more.insert(more.end(), kBlanks.begin(), kBlanks.end());
        return more;
    };
    static const std::vector<Kind> kinds = {
        {KeptKind::Pre, {"<pre>", "<PRE>", "<pre class=\"a>b\">", "<Pre\n>"},
         with({"<b>", "<!-- c -->", "-->", "<pre>y</pre>", "</pree>", "<script>'</pre>'</script>", "<!-- </pre> -->"}),
         {"</pre>", "</PRE >", "</pre\n>"}},
        {KeptKind::Textarea, {"<textarea>", "<TEXTAREA rows=3>"}, with({"<pre>", "<!--", "-->", "</text>"}),
         {"</textarea>", "</TextArea>"}},
        {KeptKind::Script, {"<script>", "<SCRIPT type=\"x\">", "<script type=' Module'>", "<script language=vbscript>"},
         with({"<!--", "-->", "<!-- <script> </script> -->", "'</pre>'", "if (a < b) x--;", "// c", "</scripts>",
               "#!", "\\", "\f"}),
         {"</script>", "</Script >"}},
        {KeptKind::Style, {"<style>", "<style media=x>", "<style type=\"TEXT/CSS\">", "<style type=text/less>"},
         with({"a > b", "<!--", "-->", "</pre>", "\"</styl\"", "\\"}), {"</style>", "</STYLE>"}},
        {KeptKind::Conditional, {"<!--[if IE]>", "<!--[IF lt IE 9]>"}, with({"<p>", "</pre>", "<pre>", "<script>", "<!-- "}),
         {"<![endif]-->", "<![ENDIF]-->"}},
        {KeptKind::Ssi, {"<!--#include virtual=\"/a\"", "<!--#echo"}, with({"<p>", " var=x"}), {"-->", " -->"}},
        {KeptKind::Noindex, {"<!--noindex", "<!--/NOINDEX"}, {}, {"-->"}},
    };
    return kinds;
}

template <typename T>
const T& Pick(std::mt19937& rng, const std::vector<T>& items)
{
    return items[rng() % items.size()];
}

std::string FreeText(std::mt19937& rng, bool last)
{
    std::string text;
    for (std::size_t pieces = rng() % 8; pieces > 0; --pieces) {
        const char* piece = kFree[rng() % std::size(kFree)];
        // An open comment hides everything after it, so only the last text may hold one.
        if (!last && std::string_view(piece) == "<!-- open") continue;
        text += piece;
    }
    return text;
}

Page RandomPage(std::mt19937& rng, const std::vector<const Kind*>& kinds)
{
    Page page;
    const std::size_t regions = rng() % 5;
    const bool lastOpen = regions > 0 && rng() % 4 == 0;
    for (std::size_t i = 0; i < regions; ++i) {
        const std::string free = FreeText(rng, false);
        page.bytes += free;
        page.withStandIns += free;
        const Kind& kind = *kinds[rng() % kinds.size()];
        const std::string opener = Pick(rng, kind.opens);
        std::string region = opener;
        for (std::size_t n = kind.inner.empty() ? 0 : rng() % 6; n > 0; --n) region += Pick(rng, kind.inner);
        // An open noindex comment would take the last line end into its text.
        const bool open = lastOpen && i + 1 == regions && kind.kind != KeptKind::Noindex;
        if (!open) region += Pick(rng, kind.closes);
        else if (region.back() == '\r' || region.back() == '\n') region += "x";  // the text's last line end is no part of it
        static const std::vector<std::string> kCodeOpeners = {"<script>", "<script type=' Module'>", "<style>",
                                                              "<style media=x>", "<style type=\"TEXT/CSS\">"};
        const bool code = !open && std::find(kCodeOpeners.begin(), kCodeOpeners.end(), opener) != kCodeOpeners.end();
        page.codeOpeners.push_back(code ? opener : std::string());
        page.spans.push_back({page.bytes.size(), page.bytes.size() + region.size()});
        page.bytes += region;
        page.withStandIns += kStandIn;
        page.regions.push_back(region);
    }
    const std::string free = lastOpen ? std::vector<std::string>{"", "\r\n", "\n", "\r"}[rng() % 4] : FreeText(rng, true);
    page.bytes += free;
    page.withStandIns += free;
    return page;
}

std::string Expected(const Page& page, ActionFlags flags)
{
    const std::string around = LiteralRulesAround(page.withStandIns, flags);
    std::string result;
    std::size_t next = 0;
    for (char c : around) {
        if (c != kStandIn) {
            result += c;
            continue;
        }
        const std::string& region = page.regions[next];
        const std::string& opener = page.codeOpeners[next++];
        result += LineEndsAsCrLf(opener.empty() ? region : WithShapedEdges(region, opener, flags));
    }
    return result;
}

// False (after reporting) on the first difference.
bool SameAsLiteral(const Page& page, KeepSet keep)
{
    const std::vector<KeptRegion> found = FindKeptRegions(page.bytes, keep);
    if (found != page.spans) {
        ADD_FAILURE() << "regions differ on " << Notation(page.bytes);
        return false;
    }
    const std::vector<char> exact(page.bytes.begin(), page.bytes.end());  // no terminator to lean on
    for (unsigned mask = 0; mask < 32; ++mask) {
        const ActionFlags flags = FlagsFromMask(mask);
        const std::string expected = Expected(page, flags);
        const std::string actual = OptimizeBytesKeeping({exact.data(), exact.size()}, flags, keep);
        if (actual != expected) {
            ADD_FAILURE() << "flags " << FlagNames(flags) << "\n  input:    " << Notation(page.bytes)
                          << "\n  expected: " << Notation(expected) << "\n  actual:   " << Notation(actual);
            return false;
        }
    }
    return true;
}

TEST(KeepingDifferential, EveryKindKept)
{
    std::vector<const Kind*> all;
    for (const Kind& kind : Kinds()) all.push_back(&kind);
    std::mt19937 rng(7);
    for (int i = 0; i < 3000; ++i)
        if (!SameAsLiteral(RandomPage(rng, all), KeepSet::Regions())) return;
}

TEST(KeepingDifferential, OneKindKeptAndNoneInTheText)
{
    std::mt19937 rng(11);
    for (const Kind& kind : Kinds()) {
        for (int i = 0; i < 300; ++i)
            if (!SameAsLiteral(RandomPage(rng, {&kind}), KeepSet().With(kind.kind))) return;
        // With no region in the text the rules are the plain ones.
        for (int i = 0; i < 100; ++i) {
            const std::string free = FreeText(rng, true);
            if (!SameAsLiteral({free, free, {}, {}, {}}, KeepSet().With(kind.kind))) return;
        }
    }
}

// Every line end of `text` (CR LF, lone CR, lone LF) as `end`.
std::string WithLineEnds(const std::string& text, const std::string& end)
{
    return literal::ReplStr(literal::ReplStr(literal::ReplStr(text, "\r\n", "\n"), "\r", "\n"), "\n", end);
}

// Random pages one after another (so a region left open swallows the rest),
// in each line-end style, done in pieces of every small size with the
// regions handed over one, three or a few bytes' worth at a time: joined,
// the pieces are the whole text's result for each line-end choice.
TEST(KeepingDifferential, PiecesJoinedAreTheWholeResult)
{
    std::vector<const Kind*> all;
    for (const Kind& kind : Kinds()) all.push_back(&kind);
    std::mt19937 rng(29);
    const KeepingPieceSizes sizes[] = {{1, 1, 1}, {16, 3, 1 << 20}, {200, 4096, 40}};
    std::size_t runs = 0;
    std::size_t pieces = 0;
    for (int i = 0; i < 32; ++i) {
        std::string text;
        for (int n = 0; n < 8; ++n) text += RandomPage(rng, all).bytes;
        if (i % 4 == 1) text = WithLineEnds(text, "\n");
        if (i % 4 == 2) text = WithLineEnds(text, "\r\n");
        if (i % 4 == 3) text = WithLineEnds(text, "\r");
        const KeepSet keep = i % 5 == 0 ? KeepSet().With(KeptKind::Pre).With(KeptKind::Script) : KeepSet::All();
        for (unsigned mask = 0; mask < 32; ++mask) {
            const ActionFlags flags = FlagsFromMask(mask);
            if (flags.Return && mask != 31) continue; // joined text comes whole
            for (const LineEnds ends : {LineEnds::Crlf, LineEnds::Auto, LineEnds::Lf}) {
                const std::string whole = OptimizeTextKeeping(text, flags, keep, ends);
                for (const KeepingPieceSizes& size : sizes) {
                    TextInput input(text);
                    std::string joined;
                    OptimizeTextKeepingInPieces(
                        input, flags, keep,
                        [&](std::string_view piece) {
                            joined += piece;
                            ++pieces;
                        },
                        ends, size);
                    ++runs;
                    ASSERT_EQ(Notation(joined), Notation(whole))
                        << "flags " << FlagNames(flags) << ", line ends " << static_cast<int>(ends) << ", pieces of "
                        << size.piece << ", batches of " << size.batch << "\n  input: " << Notation(text);
                }
            }
        }
    }
    // Runs came in several pieces, not whole (one each), as a rule.
    EXPECT_GT(pieces, runs * 3 / 2);
}

struct SinkFull : std::runtime_error {
    SinkFull() : std::runtime_error("sink full") {}
};

// A sink that raises part-way (its first piece, a later one): the error
// reaches the caller, nothing is handed on after it, and both helpers end,
// even the finder that is then far ahead, waiting for room to hand over
// (else this would hang, or end the program with a thread left joinable).
TEST(KeepingInPieces, SinkRaisingPartWayEndsTheWork)
{
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "<pre>  " + std::to_string(i) + "  </pre>\n  free   text  <!-- c -->\n\n";
    for (const int failAt : {1, 2, 40}) {
        for (const LineEnds ends : {LineEnds::Crlf, LineEnds::Auto}) {
            SCOPED_TRACE("raising at piece " + std::to_string(failAt) + ", line ends " +
                         std::to_string(static_cast<int>(ends)));
            TextInput input(text);
            int calls = 0;
            EXPECT_THROW(OptimizeTextKeepingInPieces(
                             input, FlagsFromMask(15), KeepSet::All(),
                             [&](std::string_view) {
                                 if (++calls == failAt) throw SinkFull();
                             },
                             ends, {1, 1, 1}),
                         SinkFull);
            EXPECT_EQ(calls, failAt);
        }
    }
}

// An input whose second half cannot be read (it is read on a helper thread).
class HalfUnreadable : public TextInput {
public:
    using TextInput::TextInput;
    void ReadAt(std::uint64_t offset, char* to, std::size_t size) override
    {
        if (offset + size == Size() && offset > 0) throw std::runtime_error("read failed");
        TextInput::ReadAt(offset, to, size);
    }
};

// The helper's failure to read reaches the caller; nothing is handed on.
TEST(KeepingInPieces, ReadFailureOnTheHelperReachesTheCaller)
{
    std::string text;
    for (int i = 0; i < 300; ++i) text += "<pre>  " + std::to_string(i) + "  </pre>\n  free   text\n";
    HalfUnreadable input(text);
    int calls = 0;
    EXPECT_THROW(OptimizeTextKeepingInPieces(
                     input, FlagsFromMask(15), KeepSet::All(), [&](std::string_view) { ++calls; }, LineEnds::Auto,
                     {64, 4, 1 << 20}),
                 std::runtime_error);
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace sveltra::test
